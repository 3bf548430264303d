#pragma once
// The browser pane on WebKitGTK: TWebBrowser over one WebKitWebView, with the engine's own
// windows for saving, printing, previewing, page properties and pages that open new windows.

#include "platform/GObjectRef.h"
#include "platform/OwnedWindows.h"
#include "platform/PageSave.h"
#include "platform/WebBrowser.h"

#include <gtk/gtk.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitResponsePolicyDecision WebKitResponsePolicyDecision;

namespace qm {

class PagePrintJob;

// The engine settings of every browser pane; the preview benchmark's bare view takes them too.
GObjectRef<WebKitSettings> BrowserSettings();

class WebKitBrowser : public TWebBrowser {
public:
    WebKitBrowser();
    ~WebKitBrowser() override;
    WebKitBrowser(const WebKitBrowser&) = delete;
    WebKitBrowser& operator=(const WebKitBrowser&) = delete;

    bool HasDocument() const override;
    std::string LocationURL() const override;
    void Navigate(const std::string& url) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void Refresh() override;
    void Stop() override;
    int QueryStatusWB(int cmd) override;
    void ExecWB(int cmd, int option, const OleVariant* in, OleVariant* out) override;
    Gtk::Widget& Widget() override;
    void GrabFocus() override;

    WebKitWebView* View() const { return view_.get(); }

    // The parts of the page commands behind their dialogs. `done` gets null or the error.
    void SavePage(const std::string& path, PageSaveMode mode,
                  std::function<void(std::exception_ptr)> done);
    // Print and print preview use this page setup; the page-setup dialog replaces it.
    void SetPageSetup(GtkPageSetup* setup);
    GtkPageSetup* PageSetup() const { return pageSetup_.get(); }
    void PrintToPdf(const std::string& path, std::function<void(std::exception_ptr)> done);
    // The windows this browser opened on its own (pop-ups, previews, dialogs) still alive.
    std::size_t OwnWindowCount() const { return windows_.Count(); }

private:
    friend struct WebKitBrowserEvents;

    // Engine events.
    void OnLoadChanged(int event);
    void OnLoadFailed(const char* uri, const GError* error);
    // A response the engine cannot show, or one it would save, is replaced by a page of our own.
    bool OnResponse(WebKitResponsePolicyDecision* decision);
    void OnMouseTargetChanged(const std::string& linkUri);
    void OnHistoryChanged();
    GtkWidget* OnCreate(WebKitWebView* opener);
    GtkWidget* OpenPopup(WebKitWebView* opener);

    // Page commands.
    void RequireDocument() const;
    int EditingState(int cmd) const;
    void Zoom(const OleVariant* in, OleVariant* out);
    void SaveAs();
    void RunPageSetup();
    void Print(Gtk::Window* parent);
    void PrintPreview();
    void ShowProperties();
    static void OnPropertiesRead(GObject* resource, GAsyncResult* result, gpointer request);
    PagePrintJob& StartPrintJob(GtkPrintSettings* settings,
                                std::function<void(std::exception_ptr)> done);
    Gtk::Window* Toplevel();
    void ShowError(const std::string& text);

    GObjectRef<WebKitSettings> settings_;
    GObjectRef<WebKitWebView> view_;
    Gtk::Widget* widget_ = nullptr;
    GObjectRef<GCancellable> cancellable_;
    GObjectRef<GtkPageSetup> pageSetup_;
    GObjectRef<GtkPrintSettings> printSettings_;
    bool hasDocument_ = false;
    bool linkShown_ = false;
    std::string failedUri_;
    bool replacingResponse_ = false;  // our page is on its way in place of an ignored response
    bool skipFinished_ = false;       // the ignored load's end, which the program must not hear
    std::vector<std::unique_ptr<PagePrintJob>> printJobs_;
    OwnedWindows windows_;
    std::vector<SignalHandler> handlers_;
};

}  // namespace qm
