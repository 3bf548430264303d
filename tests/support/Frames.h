#pragma once
// Waiting for a window's next frame. GTK lays a window out before it draws it, and runs what was
// queued at a higher priority first, so what a change of layout or style leads to is on screen
// by then: the positive event a test of a layout waits for.

#include "support/MainLoop.h"

#include <gtkmm/widget.h>

namespace qmtest {

[[nodiscard]] inline bool next_frame(Gtk::Widget& widget) {
    Gtk::Widget& window = *widget.get_toplevel();
    bool drawn = false;
    sigc::connection drawing = window.signal_draw().connect(
        [&drawn](const Cairo::RefPtr<Cairo::Context>&) {
            drawn = true;
            return false;
        },
        false);
    window.queue_draw();
    const bool came = run_until([&] { return drawn; });
    drawing.disconnect();
    return came;
}

}  // namespace qmtest
