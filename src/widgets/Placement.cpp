/*
 * Works out where windows go and moves them there. Both public placing functions reduce their
 * target to a rectangle, the owner's outer bounds or the monitor's area, and place_centred_in
 * centres the window's expected size in it.
 */
#include "widgets/Placement.h"

#include <gtkmm.h>

#include <algorithm>

namespace qm {
namespace {

Gdk::Rectangle outer_bounds(const Gtk::Window& window) {
    // Frame extents include the title bar and borders but need a realized window; until then GTK's
    // own position and size serve.
    if (auto gdk = window.get_window(); gdk && window.get_realized()) {
        Gdk::Rectangle frame;
        gdk->get_frame_extents(frame);
        return frame;
    }
    int x = 0, y = 0, width = 0, height = 0;
    window.get_position(x, y);
    window.get_size(width, height);
    return Gdk::Rectangle(x, y, width, height);
}

Gtk::Requisition size_to_show(Gtk::Window& window) {
    Gtk::Requisition minimum, natural;
    window.get_preferred_size(minimum, natural);
    if (window.get_realized()) {
        int width = 0, height = 0;
        window.get_size(width, height);
        // A realized window may be larger than its natural size, so the greater of the two is
        // centred.
        natural.width = std::max(natural.width, width);
        natural.height = std::max(natural.height, height);
    }
    return natural;
}

void place_centred_in(Gtk::Window& window, const Gdk::Rectangle& area) {
    Gtk::Requisition size = size_to_show(window);
    // Turns off GTK's own placement policy, which could otherwise compete with the move.
    window.set_position(Gtk::WIN_POS_NONE);
    window.move(centred_start(area.get_x(), area.get_width(), size.width),
                centred_start(area.get_y(), area.get_height(), size.height));
}

}  // namespace

int centred_start(int area_start, int area_length, int length) {
    // Start 100, area 401 and length 200 give 200, leaving 100 before and 101 after.
    return std::max(0, area_start + (area_length - length) / 2);
}

std::optional<Gdk::Rectangle> monitor_area(const Glib::RefPtr<Gdk::Display>& display,
                                           MonitorArea area) {
    if (!display) return std::nullopt;
    Glib::RefPtr<Gdk::Monitor> monitor = display->get_primary_monitor();
    if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
    if (!monitor) return std::nullopt;
    Gdk::Rectangle rectangle;
    if (area == MonitorArea::workarea) {
        monitor->get_workarea(rectangle);
    } else {
        monitor->get_geometry(rectangle);
    }
    return rectangle;
}

void place_centred_over(Gtk::Window& window, const Gtk::Window& owner) {
    place_centred_in(window, outer_bounds(owner));
}

void place_centred_on_screen(Gtk::Window& window) {
    // Without a monitor the empty rectangle makes both starts clamp to 0, the top left corner.
    place_centred_in(
        window, monitor_area(Gdk::Display::get_default()).value_or(Gdk::Rectangle(0, 0, 0, 0)));
}

}  // namespace qm
