// The page commands that open the engine's windows: save as, page setup, print, print preview,
// properties, and pages that ask for a window of their own.
#include "browser/engine/WebKitBrowser.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "browser/SavedPageName.h"
#include "browser/engine/context/TempFolder.h"
#include "browser/engine/guard/PagePolicy.h"
#include "browser/engine/windows/BrowserPopupWindow.h"
#include "browser/engine/windows/DownloadHandler.h"
#include "browser/engine/windows/PagePrintJob.h"
#include "browser/engine/windows/PagePropertiesDialog.h"
#include "browser/engine/windows/PageSaveDialog.h"
#include "browser/engine/windows/PrintPreviewWindow.h"
#include "previews/PreviewPage.h"
#include "previews/UnshownFilePage.h"

#include <gtkmm/messagedialog.h>
#include <webkit2/webkit2.h>

#include <algorithm>

namespace qm {

namespace {

// Runs the pane's page commands and opens the windows they need. Saving, printing, preview and
// properties first call require_document(), then read what they need from the view. Every print
// goes through start_print_job(), which takes the shared page_setup_; the dialogs replace that and
// print_settings_ for the next time. Windows are handed to windows_ and print jobs to print_jobs_,
// so both outlive the call that made them. Results that come later arrive in callbacks, which
// report failures through show_error() or open the next window.
struct PropertiesRequest {
    // Not owned, and usable only if the read was not cancelled; on_properties_read checks that
    // before it touches the browser.
    WebKitBrowser* browser;
    // Complete but for the size of the page's bytes, which is added when the read ends.
    PageProperties page;
};

std::string title_of(WebKitWebView* view) {
    // The engine gives null for a page without a title, and a std::string must not be built from
    // null.
    const gchar* title = webkit_web_view_get_title(view);
    return title ? title : "";
}

std::string main_resource_type(WebKitWebView* view) {
    // Resource, response and type can each be null, for instance before a response has come; any
    // gap in the chain gives "".
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
    const gchar* type = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    return type ? type : "";
}

// Where a web document is offered to be saved.
std::string downloads_folder() {
    // GLib returns null when no download folder is set up for the user; the home folder then
    // stands in.
    const gchar* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return downloads ? downloads : g_get_home_dir();
}

}  // namespace

// A window is opened only for the person's click, one for each.
GtkWidget* WebKitBrowser::on_create(WebKitWebView* opener, WebKitNavigationAction* action) {
    // Null tells the engine to open no window. The policy is asked first, so a refused pop-up
    // never reaches signal_new_window().
    if (!policy_->allow_popup(action)) return nullptr;
    guarded([&] { signal_new_window().emit(); });
    return open_popup(opener);
}

// Pages in pop-up windows open theirs the same way, without telling the program.
GtkWidget* WebKitBrowser::open_popup(WebKitWebView* opener) {
    // The popup gets this same function for its own pages, so windows at any depth land in
    // windows_ and share one download handler.
    auto& popup = windows_.add<BrowserPopupWindow>(
        opener, *downloads_, [this](WebKitWebView* view) { return open_popup(view); });
    return GTK_WIDGET(popup.view());
}

Gtk::Window* WebKitBrowser::toplevel() {
    // GTK returns the topmost container even when it is not a window, hence the second test.
    // Callers must accept null, which means a dialog without a parent.
    Gtk::Container* top = overlay_.get_toplevel();
    return top && top->get_is_toplevel() ? dynamic_cast<Gtk::Window*>(top) : nullptr;
}

void WebKitBrowser::show_error(const std::string& text) {
    // The dialog is shown without waiting, so windows_ has to own it after this function returns.
    // The first false turns markup off: a "<" or "&" in an error text appears as it is.
    auto& box =
        windows_.add<Gtk::MessageDialog>(text, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_NONE, true);
    box.set_title("エラー");
    box.add_button("OK", Gtk::RESPONSE_OK);
    if (Gtk::Window* parent = toplevel()) box.set_transient_for(*parent);
    box.signal_response().connect([&box](int) { box.hide(); });
    box.show();
}

void WebKitBrowser::save_page(const std::string& path, PageSaveMode mode,
                              std::function<void(std::exception_ptr)> done) {
    require_document();
    // The qm:: is needed: inside the class, the plain name finds this member and not the free
    // function.
    qm::save_page(view_.get(), path, mode, cancellable_.get(), std::move(done));
}

void WebKitBrowser::save_as() {
    require_document();
    // A made page stands for the file it shows, which is saved as itself.
    const gchar* uri = webkit_web_view_get_uri(view_.get());
    std::string wholeFile, wholeEncoding;
    // Only the yes or no of parse_whole_text_address() matters here; the two strings are just its
    // outputs. A naming page counts even when the view has no address.
    const bool madePage =
        load_.shown() == LoadState::Document::naming_page ||
        (uri && (made_page_shown() || parse_whole_text_address(uri, wholeFile, wholeEncoding)));
    ShownDocument shown{location(), main_resource_type(view_.get()), title_of(view_.get()),
                        madePage};
    // location() gives a local file as a plain path, so "/tmp/a.txt" is local and anything
    // starting "https:" is not.
    const bool local = shown.location.starts_with('/');
    if (shown.made_page && !local) {
        // Only its address is known: the resource itself was never downloaded.
        show_error("このファイルはダウンロードしていないため、保存できません。");
        return;
    }
    std::string typeName;
    if (local) {
        // The type is guessed from the name alone, with no bytes read, so "a.pdf" is described as
        // a PDF even while a made page stands for it.
        GCharPtr guessed(g_content_type_guess(shown.location.c_str(), nullptr, 0, nullptr));
        GCharPtr description(g_content_type_get_description(guessed.get()));
        typeName = description.get();
    } else {
        typeName = content_type_description(shown.mime_type);
    }
    auto choice = ask_where_to_save_page(toplevel(), save_offer(shown, downloads_folder()),
                                         display_text(typeName));
    // No choice means nothing is saved and no error is shown.
    if (!choice) return;
    save_page(choice->path, choice->mode, [this](std::exception_ptr error) {
        if (error) show_error("ページを保存できませんでした。\n" + error_message(error));
    });
}

void WebKitBrowser::set_page_setup(GtkPageSetup* setup) {
    // A copy is kept, so later changes to the caller's object have no effect here. Null clears the
    // stored setup.
    page_setup_ = GObjectRef<GtkPageSetup>::adopt(setup ? gtk_page_setup_copy(setup) : nullptr);
}

void WebKitBrowser::set_print_settings(GtkPrintSettings* settings) {
    print_settings_ =
        GObjectRef<GtkPrintSettings>::adopt(settings ? gtk_print_settings_copy(settings) : nullptr);
}

void WebKitBrowser::page_setup() {
    // The dialog accepts a null page setup but needs a settings object, so an empty one is made on
    // first use.
    if (!print_settings_) {
        print_settings_ = GObjectRef<GtkPrintSettings>::adopt(gtk_print_settings_new());
    }
    Gtk::Window* parent = toplevel();
    // GTK returns a new setup even when the dialog is cancelled, equal to the old one or the
    // default, so the result can replace page_setup_ unconditionally.
    page_setup_ = GObjectRef<GtkPageSetup>::adopt(gtk_print_run_page_setup_dialog(
        parent ? parent->gobj() : nullptr, page_setup_.get(), print_settings_.get()));
}

PagePrintJob& WebKitBrowser::start_print_job(GtkPrintSettings* settings,
                                             std::function<void(std::exception_ptr)> done) {
    // Finished jobs stay in the list until the next one starts, and are dropped here.
    std::erase_if(print_jobs_, [](const auto& job) { return job->finished(); });
    if (!done) {
        done = [this](std::exception_ptr error) {
            if (error) show_error("印刷できませんでした。\n" + error_message(error));
        };
    }
    // Each job has its own allocation, so the returned reference stays valid when the vector
    // grows.
    print_jobs_.push_back(
        std::make_unique<PagePrintJob>(view_.get(), page_setup_.get(), settings, std::move(done)));
    return *print_jobs_.back();
}

void WebKitBrowser::print() { print_with_dialog(toplevel()); }

// The print dialog starts from the last settings and page setup, and keeps what was chosen.
void WebKitBrowser::print_with_dialog(Gtk::Window* parent) {
    require_document();
    // The null callback selects the default one, which shows the printing error.
    PagePrintJob& job = start_print_job(print_settings_.get(), nullptr);
    // When the dialog returns false, the stored settings and page setup stay as they were.
    if (!job.run_dialog(parent ? parent->gobj() : nullptr)) return;
    print_settings_ =
        GObjectRef<GtkPrintSettings>::adopt(gtk_print_settings_copy(job.print_settings()));
    page_setup_ = GObjectRef<GtkPageSetup>::adopt(gtk_page_setup_copy(job.page_setup()));
}

void WebKitBrowser::print_to_pdf(const std::string& path,
                                 std::function<void(std::exception_ptr)> done) {
    require_document();
    auto settings = pdf_file_settings(path);
    // These settings serve this one job; print_settings_ is left alone, so writing a PDF does not
    // change what the next print dialog starts from.
    start_print_job(settings.get(), std::move(done)).print();
}

void WebKitBrowser::print_preview() {
    require_document();
    // Shared by the print callback and then the preview window, so the folder object lives on
    // after this function returns, while the PDF is written and viewed.
    auto folder = std::make_shared<TempFolder>("quillmere-preview-XXXXXX");
    std::string pdf = folder->path() + "/preview.pdf";
    print_to_pdf(pdf, [this, folder, pdf](std::exception_ptr error) {
        if (error) {
            show_error("印刷プレビューを表示できませんでした。\n" + error_message(error));
            return;
        }
        // Printing from the preview prints the view's document again through the dialog, with the
        // preview as parent; preview.pdf itself is not sent.
        windows_.add<PrintPreviewWindow>(toplevel(), folder, pdf, [this](Gtk::Window& preview) {
            print_with_dialog(&preview);
        });
    });
}

void WebKitBrowser::show_properties() {
    require_document();
    PageProperties page;
    page.title = title_of(view_.get());
    page.address = location();
    page.local_file = !page.address.empty() && page.address.front() == '/';
    // A page the program made of a local file stands for the file: its type and size are told.
    const gchar* uri = webkit_web_view_get_uri(view_.get());
    std::string wholeFile, wholeEncoding;
    // Unlike in save_as(), a page naming a web resource does not count here, since there is no
    // local file to describe.
    const bool madeOfFile =
        page.local_file &&
        (load_.shown() == LoadState::Document::naming_page ||
         (uri && (made_page_shown() || parse_whole_text_address(uri, wholeFile, wholeEncoding))));
    if (page.local_file) read_file_dates(page.address, page, madeOfFile);
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view_.get());
    // For a made page the engine's bytes would be those of the page and not of the file, so the
    // dialog opens at once without reading them.
    if (!resource || madeOfFile) {
        windows_.add<PagePropertiesDialog>(toplevel(), page);
        return;
    }
    if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
        const gchar* type = webkit_uri_response_get_mime_type(response);
        page.type = type ? type : "";
    }
    // The size is that of the page's own bytes, which the engine hands over asynchronously.
    auto request = std::make_unique<PropertiesRequest>(PropertiesRequest{this, std::move(page)});
    // The callback takes over the request and runs once, also after cancellation, so release()
    // does not leak it.
    webkit_web_resource_get_data(resource, cancellable_.get(), on_properties_read,
                                 request.release());
}

void WebKitBrowser::on_properties_read(GObject* resource, GAsyncResult* result, gpointer data) {
    // Ownership is taken back first, so every return below frees the request.
    std::unique_ptr<PropertiesRequest> request(static_cast<PropertiesRequest*>(data));
    GErrorPtr error;
    gsize length = 0;
    GFreePtr<guchar> bytes(webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource),
                                                               result, &length, out_ptr(error)));
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return;  // the browser has gone
    }
    // After any other error the dialog still opens, with the size left unset.
    if (bytes) request->page.size = length;
    guarded([&] {
        WebKitBrowser& browser = *request->browser;
        browser.windows_.add<PagePropertiesDialog>(browser.toplevel(), request->page);
    });
}

}  // namespace qm
