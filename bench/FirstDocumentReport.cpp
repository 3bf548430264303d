/*
 * Prints a start-up time at the window's first draw and another once the window is mapped and a
 * document has loaded, whichever comes last. Only after the second does it watch standard input,
 * so input that closes early cannot end the program before both conditions are met.
 */
#include "FirstDocumentReport.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace qmbench {
namespace {

void print_time(const char* what) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole nanoseconds: 12 s and 5 ns print as 12000000005.
    std::printf("%s %lld\n", what, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    // Output to a pipe is block-buffered, and the program keeps running, so an unflushed line
    // could wait there.
    std::fflush(stdout);
}

}  // namespace

FirstDocumentReport::FirstDocumentReport(Gtk::Window& window) {
    mapped_ = window.signal_map_event().connect([this](GdkEventAny*) {
        shown_ = true;
        report_when_ready();
        return false;
    });
    // The false after the slot runs it ahead of the window's own draw handler.
    drawn_ = window.signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
            drawn_.reset();
            print_time("first-frame");
            return false;
        },
        false);
}

void FirstDocumentReport::document_finished() {
    loaded_ = true;
    report_when_ready();
}

void FirstDocumentReport::report_when_ready() {
    if (reported_ || !shown_ || !loaded_) return;
    reported_ = true;
    print_time("first-document");
    input_ = Glib::signal_io().connect(sigc::mem_fun(*this, &FirstDocumentReport::on_input),
                                       STDIN_FILENO, Glib::IO_IN | Glib::IO_HUP | Glib::IO_ERR);
}

// Whatever arrives is read and dropped; the end of the input ends the program.
bool FirstDocumentReport::on_input(Glib::IOCondition) {
    char buffer[256];
    // End of input (0) and a read error (-1) both fall through to quitting.
    if (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) return true;
    // The program runs as an application, the floors in gtk_main.
    if (GApplication* application = g_application_get_default())
        g_application_quit(application);
    else
        gtk_main_quit();
    return false;
}

}  // namespace qmbench
