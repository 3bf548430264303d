/*
 * Shows an error to the user. The error is normalised, described by DescribeError, and then
 * written to the status bar when the report is quiet, or shown in a modal error box otherwise.
 */
#include "app/ErrorReport.h"
#include "mainwindow/Main.h"
#include "platform/DisplayText.h"
#include "platform/ModalHook.h"

#include <algorithm>

namespace qm {

namespace {

// GLib's errors carry their message outside std::exception; give them one.
std::exception_ptr Normalised(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Glib::Exception& e) {
        return std::make_exception_ptr(std::runtime_error(e.what()));
    } catch (...) {
        return error;
    }
}

}  // namespace

void TMainForm::AppException(std::exception_ptr error) {
    ErrorReport report = DescribeError(Normalised(error));
    if (report.quiet) {
        StatusBar.SetSimpleText(report.text);
        StatusBar.queue_draw();
        return;
    }
    std::string text = DisplayText(report.text);
    // DescribeError puts "\r" between prefix and message; the box needs "\n" to break the line
    // there.
    std::replace(text.begin(), text.end(), '\r', '\n');
    Gtk::MessageDialog box(*this, text, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, true);
    box.set_title("Quillmere");
    RunModal(box);
}

}  // namespace qm
