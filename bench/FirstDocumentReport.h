#pragma once
// What a start-up subject tells the runner: "first-frame <ns>" (CLOCK_MONOTONIC) when its window
// first draws itself, and "first-document <ns>" once its first document has finished loading in
// a window that is on screen. It then keeps running until its standard input closes, so the
// runner can read its memory first.

#include "base/GHandles.h"

#include <gtkmm/window.h>

namespace qmbench {

class FirstDocumentReport {
public:
    // Made before the main loop runs, so the window's first map event is not missed.
    explicit FirstDocumentReport(Gtk::Window& window);

    // A document finished loading; only the first counts.
    void document_finished();

private:
    void report_when_ready();
    bool on_input(Glib::IOCondition condition);

    bool shown_ = false;
    bool loaded_ = false;
    bool reported_ = false;
    qm::ScopedConnection mapped_;
    qm::ScopedConnection drawn_;
    qm::ScopedConnection input_;
};

}  // namespace qmbench
