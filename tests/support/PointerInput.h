#pragma once
// Pointer input through the X server (XTest), reaching GTK as a person's mouse does: through its
// input devices, pointer grabs and gestures, not by calling a widget's handlers.

#include "support/MainLoop.h"

#include <gdk/gdkx.h>
#include <gtkmm.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <string>

namespace qmtest {

// A point of `widget` (in its own coordinates) on the screen.
inline Gdk::Point screen_point(Gtk::Widget& widget, int x, int y) {
    Gtk::Widget* top = widget.get_toplevel();
    int inTop_x = 0, inTop_y = 0, origin_x = 0, origin_y = 0;
    widget.translate_coordinates(*top, x, y, inTop_x, inTop_y);
    top->get_window()->get_origin(origin_x, origin_y);
    return Gdk::Point(origin_x + inTop_x, origin_y + inTop_y);
}

// "x,y", for failure messages.
inline std::string point_text(Gdk::Point p) {
    return std::to_string(p.get_x()) + "," + std::to_string(p.get_y());
}

// The top-level window under the pointer and whose it is, for a test's failure message: a
// window of another program there takes the input meant for ours.
inline std::string what_is_under_pointer(Display* x) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rx, &ry, &wx, &wy, &mask);
    std::string text = "the pointer at " + point_text(Gdk::Point(rx, ry)) + " over window " +
                       std::to_string(child);
    XClassHint hint{};
    if (child && XGetClassHint(x, child, &hint)) {
        text += std::string(" of class ") + (hint.res_class ? hint.res_class : "");
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return text;
}

// Waits until `window` is on the screen and has stayed at one place and size for a moment: on a
// busy machine it may still be placed after it is shown, and a point computed from it before
// then is where it no longer is.
inline bool wait_until_placed(Gtk::Window& window,
                              std::chrono::milliseconds still = std::chrono::milliseconds(150)) {
    using Clock = std::chrono::steady_clock;
    Gdk::Rectangle last;
    Clock::time_point since = Clock::now();
    return run_until([&] {
        Glib::RefPtr<Gdk::Window> shown = window.get_window();
        if (!shown || !shown->is_viewable()) {
            since = Clock::now();
            return false;
        }
        int x = 0, y = 0;
        shown->get_origin(x, y);
        const Gdk::Rectangle now(x, y, window.get_allocated_width(), window.get_allocated_height());
        if (now != last) {
            last = now;
            since = Clock::now();
            return false;
        }
        return Clock::now() - since >= still;
    });
}

// Sees every event GTK dispatches while it lives, so that a test can wait until GTK has taken
// the input it faked.
class EventWatch {
public:
    EventWatch() { gdk_event_handler_set(&EventWatch::handle, this, nullptr); }
    ~EventWatch() {
        // GTK's own handler again, as gtk_init installed it.
        gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr,
                              nullptr);
    }
    EventWatch(const EventWatch&) = delete;
    EventWatch& operator=(const EventWatch&) = delete;

    // The last event seen, for a test's failure message.
    std::string last() const {
        return "event " + std::to_string(last_type_) + " at " + point_text(last_at_);
    }

    // Waits until GTK has dispatched an event of `type` at screen point `at`. A move may come
    // as a crossing instead of a motion: into the window, or off a splitter's handle that has
    // not followed the pointer yet; once a drag has begun, as the drag's motion over a window.
    bool wait_for(GdkEventType type, Gdk::Point at) {
        return run_until([&] {
            const bool arrived = last_type_ == type ||
                                 (type == GDK_MOTION_NOTIFY && (last_type_ == GDK_ENTER_NOTIFY ||
                                                                last_type_ == GDK_LEAVE_NOTIFY ||
                                                                last_type_ == GDK_DRAG_MOTION));
            return arrived && last_at_.get_x() == at.get_x() && last_at_.get_y() == at.get_y();
        });
    }

private:
    static void handle(GdkEvent* event, gpointer self) {
        auto* watch = static_cast<EventWatch*>(self);
        double x = 0, y = 0;
        if (gdk_event_get_root_coords(event, &x, &y)) {
            watch->last_type_ = event->type;
            watch->last_at_ = Gdk::Point(static_cast<int>(x), static_cast<int>(y));
        }
        gtk_main_do_event(event);
    }

    GdkEventType last_type_ = GDK_NOTHING;
    Gdk::Point last_at_{-1, -1};
};

// Presses the first button at `from`, moves to `to` in `steps` moves and, after `at_end` has
// looked at the state there (the button still held), releases it. Each step waits until GTK
// has dispatched it; false when one never arrives.
template <typename AtEnd>
bool drag_pointer(Gdk::Point from, Gdk::Point to, int steps, AtEnd at_end,
                  std::string* why = nullptr) {
    Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    EventWatch watch;
    auto failed = [&](const std::string& step) {
        if (why)
            *why =
                step + " never arrived; the last " + watch.last() + "; " + what_is_under_pointer(x);
        return false;
    };
    auto move = [&](Gdk::Point p) {
        XTestFakeMotionEvent(x, -1, p.get_x(), p.get_y(), CurrentTime);
        XSync(x, False);
        return watch.wait_for(GDK_MOTION_NOTIFY, p);
    };
    auto button = [&](bool press, Gdk::Point p) {
        XTestFakeButtonEvent(x, 1, press ? True : False, CurrentTime);
        XSync(x, False);
        return watch.wait_for(press ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE, p);
    };
    if (!move(from)) return failed("the move to " + point_text(from));
    if (!button(true, from)) return failed("the press at " + point_text(from));
    for (int i = 1; i <= steps; ++i) {
        const Gdk::Point p(from.get_x() + (to.get_x() - from.get_x()) * i / steps,
                           from.get_y() + (to.get_y() - from.get_y()) * i / steps);
        if (!move(p)) return failed("the move to " + point_text(p));
    }
    at_end();
    return button(false, to) || failed("the release at " + point_text(to));
}

}  // namespace qmtest
