#pragma once
// One printing of the shown page through the engine, kept alive until the engine has finished.

#include "platform/GObjectRef.h"

#include <gtk/gtk.h>

#include <exception>
#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPrintOperation WebKitPrintOperation;

namespace qm {

class PagePrintJob {
public:
    // `done` gets null or the error (EOleError) once the engine has finished printing.
    PagePrintJob(WebKitWebView* view, GtkPageSetup* pageSetup, GtkPrintSettings* settings,
                 std::function<void(std::exception_ptr)> done);
    PagePrintJob(const PagePrintJob&) = delete;
    PagePrintJob& operator=(const PagePrintJob&) = delete;

    // Shows the print dialog; true when the person chose to print (printing then goes on).
    bool RunDialog(GtkWindow* parent);
    // Prints with the settings given, no dialog.
    void Print();

    // The settings and page setup in effect, as the dialog may have changed them.
    GtkPrintSettings* Settings() const;
    GtkPageSetup* PageSetup() const;
    bool Finished() const { return finished_; }

private:
    friend struct PagePrintJobEvents;
    void OnFailed(const GError* error);
    void OnFinished();

    GObjectRef<WebKitPrintOperation> operation_;
    std::function<void(std::exception_ptr)> done_;
    std::exception_ptr error_;
    bool finished_ = false;
    SignalHandler failedHandler_;
    SignalHandler finishedHandler_;
};

// Print settings that write a PDF file to `path` with no printer and no dialog.
GObjectRef<GtkPrintSettings> PdfFileSettings(const std::string& path);

}  // namespace qm
