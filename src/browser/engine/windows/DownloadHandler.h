#pragma once
// Every download of the engine's context passes here. One the person asked for through the
// pane's context menu goes through the save dialog and never replaces a file unless the dialog
// confirmed it; any other, started by a page on its own, is cancelled and said so.

#include "base/GHandles.h"

#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitContextMenu WebKitContextMenu;
typedef struct _WebKitHitTestResult WebKitHitTestResult;

namespace qm {

inline constexpr const char* kDownloadRefusedText = "ページが始めたダウンロードを拒否しました";

class DownloadHandler {
public:
    using Report = std::function<void(const std::string&)>;
    using Parent = std::function<Gtk::Window*()>;

    // Reports what became of downloads from `view` and the windows it opened.
    DownloadHandler(WebKitWebView* view, Report report, Parent parent);
    ~DownloadHandler();
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    // A download the person asked for: asks where to save it.
    void download(const std::string& uri);
    // Puts the handler's own entries in place of the engine's "download" entries of a context
    // menu, so that they come here as the person's own downloads.
    void take_over_menu(WebKitContextMenu* menu, WebKitHitTestResult* hit);
    // Marks a view opened from this handler's pages as its own.
    void adopt_view(WebKitWebView* view);

private:
    struct Asked;
    friend struct DownloadEvents;

    void on_download_started(WebKitDownload* download);
    void keep(WebKitDownload* download);
    void on_decide_destination(Asked& asked, const std::string& suggested);
    void ask_where_to_save(Asked& asked, const std::string& suggested);
    void on_failed(Asked& asked, const GError* error);
    void on_finished(Asked& asked);
    void forget(Asked& asked);
    bool is_ours(WebKitWebView* view) const;

    WebKitWebView* view_;
    Report report_;
    Parent parent_;
    std::vector<std::unique_ptr<Asked>> asked_;
    SignalHandler started_;
    ScopedConnection cleanup_;
};

}  // namespace qm
