// The page commands that open the engine's windows: save as, page setup, print, print preview,
// properties, and pages that ask for a window of their own.
#include "platform/WebKitBrowser.h"

#include "platform/BrowserPopupWindow.h"
#include "platform/Errors.h"
#include "platform/PagePrintJob.h"
#include "platform/PagePropertiesDialog.h"
#include "platform/PageSaveDialog.h"
#include "platform/PrintPreviewWindow.h"
#include "platform/TempFolder.h"

#include <gtkmm/messagedialog.h>
#include <webkit2/webkit2.h>

#include <algorithm>

namespace qm {

namespace {

// What ShowProperties has gathered, kept on the heap while the engine reads the page's bytes.
// `browser` is a plain pointer and may be used only if the read was not cancelled.
struct PropertiesRequest {
    WebKitBrowser* browser;
    PageProperties page;
};

// A page without a title gives null, which must not reach std::string.
std::string TitleOf(WebKitWebView* view) {
    const gchar* title = webkit_web_view_get_title(view);
    return title ? title : "";
}

}  // namespace

GtkWidget* WebKitBrowser::OnCreate(WebKitWebView* opener) {
    // Guarded on its own, so an error in the program's handler does not keep the window from
    // opening.
    Guarded([&] { NewWindow2.emit(); });
    return OpenPopup(opener);
}

// Pages in pop-up windows open theirs the same way, without telling the program.
GtkWidget* WebKitBrowser::OpenPopup(WebKitWebView* opener) {
    // windows_ owns the pop-up. The callback brings a pop-up's own pop-ups back here, so they all
    // belong to this browser, however deeply they nest.
    auto& popup = windows_.Add<BrowserPopupWindow>(
        opener, [this](WebKitWebView* view) { return OpenPopup(view); });
    return GTK_WIDGET(popup.View());
}

Gtk::Window* WebKitBrowser::Toplevel() {
    Gtk::Container* top = widget_->get_toplevel();
    // GTK returns the topmost ancestor even when it is no window, as for a pane not yet placed in
    // one. The result is then null, and callers go without a parent.
    return top && top->get_is_toplevel() ? dynamic_cast<Gtk::Window*>(top) : nullptr;
}

void WebKitBrowser::ShowError(const std::string& text) {
    // Markup is off, so a '<' or '&' in an error message shows as it is. The box is shown without
    // waiting for an answer, so windows_ has to keep it after this returns.
    auto& box = windows_.Add<Gtk::MessageDialog>(text, false, Gtk::MESSAGE_ERROR,
                                                 Gtk::BUTTONS_NONE, true);
    box.set_title("エラー");
    box.add_button("OK", Gtk::RESPONSE_OK);
    if (Gtk::Window* parent = Toplevel()) box.set_transient_for(*parent);
    box.signal_response().connect([&box](int) { box.hide(); });
    box.show();
}

void WebKitBrowser::SavePage(const std::string& path, PageSaveMode mode,
                             std::function<void(std::exception_ptr)> done) {
    RequireDocument();
    // The qualified name is needed, since the member of the same name hides the free function. The
    // destructor cancels through cancellable_.
    qm::SavePage(view_.get(), path, mode, cancellable_.get(), std::move(done));
}

void WebKitBrowser::SaveAs() {
    auto choice = AskWhereToSavePage(Toplevel(), TitleOf(view_.get()));
    // No choice means the dialog was dismissed, which is not an error.
    if (!choice) return;
    SavePage(choice->path, choice->mode, [this](std::exception_ptr error) {
        if (error) ShowError("ページを保存できませんでした。\n" + ErrorMessage(error));
    });
}

void WebKitBrowser::SetPageSetup(GtkPageSetup* setup) {
    // A copy is kept, so later changes to the caller's object have no effect here. Null drops the
    // setup kept so far.
    pageSetup_ = GObjectRef<GtkPageSetup>::Adopt(setup ? gtk_page_setup_copy(setup) : nullptr);
}

void WebKitBrowser::RunPageSetup() {
    // The dialog needs a settings object to work with; it is made on first use and then shared
    // with later print jobs.
    if (!printSettings_) {
        printSettings_ = GObjectRef<GtkPrintSettings>::Adopt(gtk_print_settings_new());
    }
    Gtk::Window* parent = Toplevel();
    // GTK returns a new object even when the user cancels, then equal to the one passed in, so it
    // can be adopted either way.
    pageSetup_ = GObjectRef<GtkPageSetup>::Adopt(gtk_print_run_page_setup_dialog(
        parent ? parent->gobj() : nullptr, pageSetup_.get(), printSettings_.get()));
}

// Only creates and stores the job; the caller starts it with Print or RunDialog. The job lives on
// the heap, so the reference survives growth of the vector, but not a later call that finds the
// job finished.
PagePrintJob& WebKitBrowser::StartPrintJob(GtkPrintSettings* settings,
                                           std::function<void(std::exception_ptr)> done) {
    // Finished jobs are dropped only when another is made, so the last one stays until then.
    std::erase_if(printJobs_, [](const auto& job) { return job->Finished(); });
    if (!done) {
        done = [this](std::exception_ptr error) {
            if (error) ShowError("印刷できませんでした。\n" + ErrorMessage(error));
        };
    }
    printJobs_.push_back(
        std::make_unique<PagePrintJob>(view_.get(), pageSetup_.get(), settings, std::move(done)));
    return *printJobs_.back();
}

// The print dialog starts from the last settings and page setup, and keeps what was chosen.
void WebKitBrowser::Print(Gtk::Window* parent) {
    // The preview window calls this directly, without the check in ExecWB.
    RequireDocument();
    PagePrintJob& job = StartPrintJob(printSettings_.get(), nullptr);
    // Without a go-ahead from the dialog, the earlier settings and page setup stay as they are.
    if (!job.RunDialog(parent ? parent->gobj() : nullptr)) return;
    // Copied because the job may be erased by a later StartPrintJob.
    printSettings_ = GObjectRef<GtkPrintSettings>::Adopt(gtk_print_settings_copy(job.Settings()));
    pageSetup_ = GObjectRef<GtkPageSetup>::Adopt(gtk_page_setup_copy(job.PageSetup()));
}

void WebKitBrowser::PrintToPdf(const std::string& path,
                               std::function<void(std::exception_ptr)> done) {
    RequireDocument();
    // These settings serve this one job and leave printSettings_ alone, while the page setup is
    // shared with ordinary printing.
    auto settings = PdfFileSettings(path);
    StartPrintJob(settings.get(), std::move(done)).Print();
}

void WebKitBrowser::PrintPreview() {
    RequireDocument();
    // Shared between the callback and the preview window, so the folder outlasts this method and
    // goes with its last holder, also when printing fails.
    auto folder = std::make_shared<TempFolder>("quillmere-preview-XXXXXX");
    std::string pdf = folder->Path() + "/preview.pdf";
    PrintToPdf(pdf, [this, folder, pdf](std::exception_ptr error) {
        if (error) {
            ShowError("印刷プレビューを表示できませんでした。\n" + ErrorMessage(error));
            return;
        }
        // Opened only once the PDF is written. Printing from the preview makes a new job from the
        // page in the view, not from the PDF, with the preview as the dialog's parent.
        windows_.Add<PrintPreviewWindow>(Toplevel(), folder, pdf,
                                         [this](Gtk::Window& preview) { Print(&preview); });
    });
}

void WebKitBrowser::ShowProperties() {
    RequireDocument();
    PageProperties page;
    page.title = TitleOf(view_.get());
    page.address = LocationURL();
    // An address such as "/home/a.html" counts as local. The empty test comes first because
    // front() needs at least one character.
    page.localFile = !page.address.empty() && page.address.front() == '/';
    if (page.localFile) ReadFileDates(page.address, page);
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view_.get());
    // With no resource there is neither type nor size to wait for, so the dialog opens at once.
    if (!resource) {
        windows_.Add<PagePropertiesDialog>(Toplevel(), page);
        return;
    }
    if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
        const gchar* type = webkit_uri_response_get_mime_type(response);
        page.type = type ? type : "";
    }
    // The size is that of the page's own bytes, which the engine hands over asynchronously.
    auto request = std::make_unique<PropertiesRequest>(PropertiesRequest{this, std::move(page)});
    // Ownership passes to OnPropertiesRead, which is called on success, failure and cancellation
    // alike and takes the request back.
    webkit_web_resource_get_data(resource, cancellable_.get(), OnPropertiesRead, request.release());
}

void WebKitBrowser::OnPropertiesRead(GObject* resource, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PropertiesRequest> request(static_cast<PropertiesRequest*>(data));
    GError* error = nullptr;
    gsize length = 0;
    guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result,
                                                        &length, &error);
    bool read = bytes != nullptr;
    // Only the length is wanted; whether bytes came is noted before they are freed.
    g_free(bytes);
    bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error) g_error_free(error);
    if (cancelled) return;  // the browser has gone
    // After a failed read the size keeps its initial value and the dialog still opens with the
    // rest.
    if (read) request->page.size = length;
    Guarded([&] {
        WebKitBrowser& browser = *request->browser;
        browser.windows_.Add<PagePropertiesDialog>(browser.Toplevel(), request->page);
    });
}

}  // namespace qm
