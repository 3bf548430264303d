#include "base/ErrorText.h"
#include "base/Text.h"
#include "mainwindow/ErrorReport.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Modal.h"

#include <algorithm>

namespace qm {

namespace {

// GLib's errors carry their message outside std::exception; give them one, in our words where
// the cause is a common one.
std::exception_ptr normalised(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Glib::Error& e) {
        return std::make_exception_ptr(
            std::runtime_error(error_lines(e.domain(), e.code(), e.what())));
    } catch (const Glib::Exception& e) {
        return std::make_exception_ptr(std::runtime_error(e.what()));
    } catch (...) {
        return error;
    }
}

}  // namespace

void MainWindow::on_application_error(std::exception_ptr error) {
    ErrorReport report = describe_error(normalised(error));
    if (report.quiet) {
        status_bar.set_simple_text(report.text);
        status_bar.queue_draw();
        return;
    }
    std::string text = display_text(report.text);
    // describe_error puts "\r" between prefix and message; the message box breaks its lines at
    // "\n".
    std::replace(text.begin(), text.end(), '\r', '\n');
    Gtk::MessageDialog box(*this, text, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, true);
    box.set_title("Quillmere");
    run_modal(box, this);
}

}  // namespace qm
