/*
 * Tracks the window's normal bounds and maximized state from its configure and state events.
 * maximize() either asks the window manager or, where none can do it, fills the work area itself;
 * restore() undoes whichever way was used. The normal bounds are left alone while maximized_ is
 * set, which is what makes restoring possible.
 */
#include "mainwindow/WindowPlacement.h"

#include "widgets/Placement.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace qm {

WindowPlacement::WindowPlacement(Gtk::Window& window) : window_(window) {
    window_.signal_configure_event().connect(
        sigc::mem_fun(*this, &WindowPlacement::on_window_configure_event), false);
    window_.signal_window_state_event().connect(
        sigc::mem_fun(*this, &WindowPlacement::on_window_state_event), false);
}

void WindowPlacement::set_bounds(const Bounds& bounds) {
    normal_ = bounds;
    // The bounds are stored but not applied; restore() applies them in the emulated case.
    if (maximized_) return;
    requested_ = bounds;
    requested_at_ = g_get_monotonic_time();
    window_.move(bounds.left, bounds.top);
    window_.resize(bounds.width, bounds.height);
}

bool WindowPlacement::manager_maximizes() const {
#ifdef GDK_WINDOWING_X11
    GdkScreen* screen = window_.get_screen()->gobj();
    if (GDK_IS_X11_SCREEN(screen)) {
        // Asks whether the running window manager announces support for maximizing; displays other
        // than X11 are taken to support it.
        return gdk_x11_screen_supports_net_wm_hint(
            screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT"));
    }
#endif
    return true;
}

void WindowPlacement::maximize() {
    if (maximized_) return;
    maximized_ = true;
    emulated_ = !manager_maximizes();
    if (!emulated_) {
        window_.maximize();
        return;
    }
    // maximized_ is already true here, so the configure events this move and resize cause do not
    // overwrite normal_.
    Gdk::Rectangle area =
        monitor_area(window_.get_display(), MonitorArea::workarea).value_or(Gdk::Rectangle());
    window_.move(area.get_x(), area.get_y());
    window_.resize(area.get_width(), area.get_height());
}

void WindowPlacement::restore() {
    if (!maximized_) return;
    maximized_ = false;
    if (emulated_) {
        // maximized_ had to be cleared first, or set_bounds would return before moving the window.
        set_bounds(normal_);
    } else {
        window_.unmaximize();
    }
}

bool WindowPlacement::on_window_configure_event(GdkEventConfigure* event) {
    constexpr gint64 kSettleMicroseconds = 1'000'000;
    if (requested_) {
        const bool reached =
            event->width == requested_->width && event->height == requested_->height;
        const bool late = g_get_monotonic_time() - requested_at_ > kSettleMicroseconds;
        // After asking for 1000x700, a late report of the old 800x600 is ignored. Once a second
        // has passed any size is accepted, since a window manager may never grant the one
        // requested.
        if (!reached && !late) return false;
        requested_.reset();
    }
    if (!maximized_) {
        int left = 0, top = 0;
        // get_position gives coordinates that move() accepts again, which the event's own x and y
        // need not be once the window has a frame.
        window_.get_position(left, top);
        normal_ = {left, top, event->width, event->height};
    }
    return false;
}

bool WindowPlacement::on_window_state_event(GdkEventWindowState* event) {
    // An emulated maximize is unknown to the window manager, so its state events must not change
    // the flag.
    if (!emulated_ && (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED)) {
        maximized_ = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    }
    return false;
}

}  // namespace qm
