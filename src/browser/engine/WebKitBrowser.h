#pragma once
// The browser pane on WebKitGTK: Browser over one WebKitWebView, with the engine's own
// windows for saving, printing, previewing, page properties and pages that open new windows.

#include "base/GObjectRef.h"
#include "widgets/OwnedWindows.h"
#include "browser/engine/PageSave.h"
#include "browser/Browser.h"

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
GObjectRef<WebKitSettings> browser_settings();

class WebKitBrowser : public Browser {
public:
    WebKitBrowser();
    ~WebKitBrowser() override;
    WebKitBrowser(const WebKitBrowser&) = delete;
    WebKitBrowser& operator=(const WebKitBrowser&) = delete;

    bool has_document() const override;
    std::string location_url() const override;
    void navigate(const std::string& url) override;
    void go_back() override;
    void go_forward() override;
    void go_home() override;
    void refresh() override;
    void stop() override;
    int query_status_wb(int cmd) override;
    void exec_wb(int cmd, int option, const OleVariant* in, OleVariant* out) override;
    Gtk::Widget& Widget() override;
    void grab_focus() override;

    WebKitWebView* view() const { return view_.get(); }

    // The parts of the page commands behind their dialogs. `done` gets null or the error.
    void save_page(const std::string& path, PageSaveMode mode,
                  std::function<void(std::exception_ptr)> done);
    // print and print preview use this page setup; the page-setup dialog replaces it.
    void set_page_setup(GtkPageSetup* setup);
    GtkPageSetup* page_setup() const { return page_setup_.get(); }
    void print_to_pdf(const std::string& path, std::function<void(std::exception_ptr)> done);
    // The windows this browser opened on its own (pop-ups, previews, dialogs) still alive.
    std::size_t own_window_count() const { return windows_.count(); }

private:
    friend struct WebKitBrowserEvents;

    // Engine events.
    void on_load_changed(int event);
    void on_load_failed(const char* uri, const GError* error);
    // A response the engine cannot show, or one it would save, is replaced by a page of our own.
    bool on_response(WebKitResponsePolicyDecision* decision);
    void on_mouse_target_changed(const std::string& linkUri);
    void on_history_changed();
    GtkWidget* on_create(WebKitWebView* opener);
    GtkWidget* open_popup(WebKitWebView* opener);

    // page commands.
    void require_document() const;
    int editing_state(int cmd) const;
    void zoom(const OleVariant* in, OleVariant* out);
    void save_as();
    void run_page_setup();
    void print(Gtk::Window* parent);
    void print_preview();
    void show_properties();
    static void on_properties_read(GObject* resource, GAsyncResult* result, gpointer request);
    PagePrintJob& start_print_job(GtkPrintSettings* settings,
                                std::function<void(std::exception_ptr)> done);
    Gtk::Window* toplevel();
    void show_error(const std::string& text);

    GObjectRef<WebKitSettings> settings_;
    GObjectRef<WebKitWebView> view_;
    Gtk::Widget* widget_ = nullptr;
    GObjectRef<GCancellable> cancellable_;
    GObjectRef<GtkPageSetup> page_setup_;
    GObjectRef<GtkPrintSettings> print_settings_;
    bool has_document_ = false;
    bool link_shown_ = false;
    std::string failed_uri_;
    bool replacing_response_ = false;  // our page is on its way in place of an ignored response
    bool skip_finished_ = false;       // the ignored load's end, which the program must not hear
    std::vector<std::unique_ptr<PagePrintJob>> print_jobs_;
    OwnedWindows windows_;
    std::vector<SignalHandler> handlers_;
};

}  // namespace qm
