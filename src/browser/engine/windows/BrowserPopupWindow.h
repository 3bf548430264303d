#pragma once
// A plain browser window for a page that asked for a new window: the page alone, titled after
// it, closed with its own close box or by the page.

#include "base/GHandles.h"
#include "browser/engine/PageBar.h"

#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitNavigationAction WebKitNavigationAction;

namespace qm {

class DownloadHandler;
class PagePolicy;

// Its page lives under the same rules as the pane's (PagePolicy, the download handler).
class BrowserPopupWindow : public Gtk::Window {
public:
    // Opens a new window for a page of `opener` (nothing shows until the engine says so).
    // `openAnother` serves the new page's own requests for windows.
    using Opener = std::function<GtkWidget*(WebKitWebView* opener)>;
    BrowserPopupWindow(WebKitWebView* opener, DownloadHandler& downloads, Opener openAnother);
    ~BrowserPopupWindow() override;

    // The view to hand back to the engine.
    WebKitWebView* view() const { return view_.get(); }

private:
    friend struct BrowserPopupEvents;
    void on_ready_to_show();
    void on_title_changed();

    GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action);

    GObjectRef<WebKitSettings> settings_;
    GObjectRef<WebKitWebView> view_;
    Opener open_another_;
    Gtk::Overlay overlay_;
    PageBar bar_;
    std::unique_ptr<PagePolicy> policy_;
    SignalHandler ready_to_show_;
    SignalHandler close_;
    SignalHandler title_;
    SignalHandler create_;
};

}  // namespace qm
