#pragma once
// The main window's bounds and maximized state, kept by the program itself: the normal bounds
// are remembered while the window is maximized, and where no window manager maximizes windows
// (a bare X server) the program maximizes by filling the monitor.

#include "settings/Layout.h"

#include <gtkmm.h>

#include <optional>

namespace qm {

class WindowPlacement {
public:
    explicit WindowPlacement(Gtk::Window& window);

    // Sets the normal bounds; a maximized window keeps them for when it is restored.
    void set_bounds(const Bounds& bounds);
    const Bounds& normal_bounds() const { return normal_; }

    void maximize();
    void restore();
    bool is_maximized() const { return maximized_; }

private:
    bool on_window_configure_event(GdkEventConfigure* event);
    bool on_window_state_event(GdkEventWindowState* event);
    bool manager_maximizes() const;

    Gtk::Window& window_;
    Bounds normal_;
    // The size set_bounds asked for, until the window reports it (or a moment has passed):
    // a configure event of the size before it may still be on its way.
    std::optional<Bounds> requested_;
    gint64 requested_at_ = 0;
    bool maximized_ = false;
    bool emulated_ = false;
};

}  // namespace qm
