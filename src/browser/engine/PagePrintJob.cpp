/*
 * Runs one print of a web view through the engine's print operation and tells the caller how it
 * ended. The operation's signals arrive through static C callbacks that get the job as their user
 * data. A failure is only stored when it is reported; `done` receives it when the operation
 * finishes. A separate helper makes the settings that send a print to a PDF file.
 */
#include "browser/engine/PagePrintJob.h"

#include "base/Errors.h"

#include <webkit2/webkit2.h>

namespace qm {

// The engine calls these from C code, which an exception must not unwind through, hence `guarded`.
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
    // Null for either leaves the operation with its own defaults.
    if (pageSetup) webkit_print_operation_set_page_setup(operation_.get(), pageSetup);
    if (settings) webkit_print_operation_set_print_settings(operation_.get(), settings);
}

bool PagePrintJob::run_dialog(GtkWindow* parent) {
    if (webkit_print_operation_run_dialog(operation_.get(), parent) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        return true;
    }
    // A dismissed dialog prints nothing, so the job is marked finished here, without calling
    // `done`.
    finished_ = true;
    return false;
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
    // The message is copied because `error` belongs to the engine and is gone after the signal.
    error_ =
        std::make_exception_ptr(BrowserError(std::string("printing failed: ") + error->message));
}

// Marked finished only after `done` has run, so that `done` may start another job without this
// one being swept away beneath it; what `done` holds is released once it has run.
void PagePrintJob::on_finished() {
    auto done = std::move(done_);
    done_ = nullptr;
    // A null `error_` means success. If `done` throws, the job is still marked finished.
    if (done) guarded([&] { done(error_); });
    finished_ = true;
}

GObjectRef<GtkPrintSettings> pdf_file_settings(const std::string& path) {
    auto settings = GObjectRef<GtkPrintSettings>::adopt(gtk_print_settings_new());
    GCharPtr absolute(g_canonicalize_filename(path.c_str(), nullptr));
    GCharPtr uri(g_filename_to_uri(absolute.get(), nullptr, nullptr));
    if (!uri) throw BrowserError("not a file path: " + path);
    gtk_print_settings_set_printer(settings.get(), "Print to File");
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    return settings;
}

}  // namespace qm
