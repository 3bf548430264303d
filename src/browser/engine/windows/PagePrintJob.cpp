#include "browser/engine/windows/PagePrintJob.h"

#include "base/ErrorText.h"
#include "base/Errors.h"
#include "widgets/Modal.h"

#include <gtk/gtkunixprint.h>
#include <gtkmm/printunixdialog.h>

#include <webkit2/webkit2.h>

namespace qm {

struct PagePrintJobEvents {
    static void failed(WebKitPrintOperation*, GError* error, gpointer job) {
        guarded([&] { static_cast<PagePrintJob*>(job)->on_failed(error); });
    }
    static void finished(WebKitPrintOperation*, gpointer job) {
        guarded([&] { static_cast<PagePrintJob*>(job)->on_finished(); });
    }
};

PagePrintJob::PagePrintJob(WebKitWebView* view, GtkPageSetup* pageSetup, GtkPrintSettings* settings,
                           std::function<void(std::exception_ptr)> done)
    : operation_(GObjectRef<WebKitPrintOperation>::adopt(webkit_print_operation_new(view))),
      done_(std::move(done)),
      failed_handler_(operation_.get(), "failed", G_CALLBACK(PagePrintJobEvents::failed), this),
      finished_handler_(operation_.get(), "finished", G_CALLBACK(PagePrintJobEvents::finished),
                        this) {
    if (pageSetup) webkit_print_operation_set_page_setup(operation_.get(), pageSetup);
    if (settings) webkit_print_operation_set_print_settings(operation_.get(), settings);
}

namespace {

// The print dialog names no format for printing to a file, and without one the engine writes a
// landscape page blank. The format is the one the file's name asks for, PDF by default.
void name_the_output_format(GtkPrintSettings* settings) {
    const gchar* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    if (!uri || gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT)) return;
    const char* format = g_str_has_suffix(uri, ".ps")    ? "ps"
                         : g_str_has_suffix(uri, ".svg") ? "svg"
                                                         : "pdf";
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, format);
}

}  // namespace

// The engine's own dialog prints at once with the settings as the dialog left them; the dialog is
// therefore the toolkit's, and the settings are completed before the engine prints.
bool PagePrintJob::run_dialog(GtkWindow* parent) {
    Gtk::PrintUnixDialog dialog("印刷");
    GtkPrintUnixDialog* native = dialog.gobj();
    gtk_print_unix_dialog_set_embed_page_setup(native, TRUE);
    // What the engine does itself; the printer is sent finished pages.
    gtk_print_unix_dialog_set_manual_capabilities(
        native, static_cast<GtkPrintCapabilities>(
                    GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                    GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE |
                    GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_GENERATE_PDF |
                    GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT));
    if (GtkPrintSettings* settings = print_settings())
        gtk_print_unix_dialog_set_settings(native, settings);
    if (GtkPageSetup* setup = page_setup()) gtk_print_unix_dialog_set_page_setup(native, setup);
    Gtk::Window* owner = parent ? Glib::wrap(parent) : nullptr;
    const int response = [&] {
        OpenPrintDialog open;
        return run_modal(dialog, owner);
    }();
    if (response != Gtk::RESPONSE_OK) {
        finished_ = true;
        return false;
    }
    auto chosen = GObjectRef<GtkPrintSettings>::adopt(gtk_print_unix_dialog_get_settings(native));
    name_the_output_format(chosen.get());
    webkit_print_operation_set_print_settings(operation_.get(), chosen.get());
    webkit_print_operation_set_page_setup(operation_.get(),
                                          gtk_print_unix_dialog_get_page_setup(native));
    print();
    return true;
}

void PagePrintJob::print() { webkit_print_operation_print(operation_.get()); }

GtkPrintSettings* PagePrintJob::print_settings() const {
    return webkit_print_operation_get_print_settings(operation_.get());
}

GtkPageSetup* PagePrintJob::page_setup() const {
    return webkit_print_operation_get_page_setup(operation_.get());
}

// The engine reports a failure first and then finishes.
void PagePrintJob::on_failed(const GError* error) {
    error_ = std::make_exception_ptr(
        BrowserError(error_line(error->domain, error->code, error->message)));
}

// Marked finished only after `done` has run, so that `done` may start another job without this
// one being swept away beneath it; what `done` holds is released once it has run.
void PagePrintJob::on_finished() {
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) guarded([&] { done(error_); });
    finished_ = true;
}

GObjectRef<GtkPrintSettings> pdf_file_settings(const std::string& path) {
    auto settings = GObjectRef<GtkPrintSettings>::adopt(gtk_print_settings_new());
    GCharPtr absolute(g_canonicalize_filename(path.c_str(), nullptr));
    GCharPtr uri(g_filename_to_uri(absolute.get(), nullptr, nullptr));
    if (!uri) throw BrowserError("not a file path: " + path);
    // The toolkit's file printer goes by its translated name.
    gtk_print_settings_set_printer(settings.get(), g_dgettext("gtk30", "Print to File"));
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    return settings;
}

}  // namespace qm
