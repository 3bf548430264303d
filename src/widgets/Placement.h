#pragma once
// The program places its own windows: it never leaves that to a window manager, which may be
// absent.

#include <gdkmm/display.h>
#include <gdkmm/rectangle.h>

#include <optional>

namespace Gtk {
class Window;
}

namespace qm {

// Where something `length` long starts when centred in an area: the odd pixel goes after it,
// and it never starts before 0, off the top or left of the screen.
int centred_start(int area_start, int area_length, int length);

enum class MonitorArea {
    geometry,  // the whole monitor: the screen size
    workarea,  // less the desktop's panels and docks
};

// The area of the monitor that the program's windows are sized and placed on: the primary
// one, else the first. Nothing where there is no display or it has no monitor.
std::optional<Gdk::Rectangle> monitor_area(const Glib::RefPtr<Gdk::Display>& display,
                                           MonitorArea area = MonitorArea::geometry);

// Moves `window` so that it is centred over `owner`'s outer bounds; a negative coordinate
// becomes 0 so that the window never starts off the top or left of the screen.
void place_centred_over(Gtk::Window& window, const Gtk::Window& owner);

// Moves `window` to the middle of the screen that shows it.
void place_centred_on_screen(Gtk::Window& window);

}  // namespace qm
