#pragma once
// One printing of the shown page through the engine, kept alive until the engine has finished.

#include "base/GHandles.h"

#include <gtk/gtk.h>

#include <exception>
#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPrintOperation WebKitPrintOperation;

namespace qm {

class PagePrintJob {
public:
    // `done` gets null or the error (BrowserError) once the engine has finished printing.
    PagePrintJob(WebKitWebView* view, GtkPageSetup* pageSetup, GtkPrintSettings* settings,
                 std::function<void(std::exception_ptr)> done);
    PagePrintJob(const PagePrintJob&) = delete;
    PagePrintJob& operator=(const PagePrintJob&) = delete;

    // Shows the print dialog; true when the person chose to print (printing then goes on).
    bool run_dialog(GtkWindow* parent);
    // Prints with the settings given, no dialog.
    void print();

    // The settings and page setup in effect, as the dialog may have changed them.
    GtkPrintSettings* print_settings() const;
    GtkPageSetup* page_setup() const;
    bool finished() const { return finished_; }

private:
    friend struct PagePrintJobEvents;
    void on_failed(const GError* error);
    void on_finished();

    GObjectRef<WebKitPrintOperation> operation_;
    std::function<void(std::exception_ptr)> done_;
    std::exception_ptr error_;
    bool finished_ = false;
    SignalHandler failed_handler_;
    SignalHandler finished_handler_;
};

// Marks a print dialog as open while it lives, the program's or the engine's: a page's print is
// dropped meanwhile rather than raising another.
class OpenPrintDialog {
public:
    OpenPrintDialog() { ++count_; }
    ~OpenPrintDialog() { --count_; }
    OpenPrintDialog(const OpenPrintDialog&) = delete;
    OpenPrintDialog& operator=(const OpenPrintDialog&) = delete;
    static bool any() { return count_ > 0; }

private:
    static inline int count_ = 0;
};

// print settings that write a PDF file to `path` with no printer and no dialog.
GObjectRef<GtkPrintSettings> pdf_file_settings(const std::string& path);

}  // namespace qm
