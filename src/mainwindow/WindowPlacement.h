#pragma once
// The main window's bounds and maximized state, kept by the program itself: the normal bounds
// are remembered while the window is maximized, and where no window manager maximizes windows
// (a bare X server) the program maximizes by filling the monitor.

#include <gtkmm.h>

namespace qm {

struct TBounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TBounds&) const = default;
};

class TWindowPlacement {
public:
    explicit TWindowPlacement(Gtk::Window& window);

    // Sets the normal bounds; a maximized window keeps them for when it is restored.
    void SetBounds(const TBounds& bounds);
    const TBounds& NormalBounds() const { return FNormal; }
    // The window's current outer size and position.
    TBounds CurrentBounds() const;

    void Maximize();
    void Restore();
    bool IsMaximized() const { return FMaximized; }

private:
    bool OnConfigure(GdkEventConfigure* event);
    bool OnWindowState(GdkEventWindowState* event);
    bool ManagerMaximizes() const;
    Gdk::Rectangle MonitorArea() const;

    Gtk::Window& FWindow;
    TBounds FNormal;
    bool FMaximized = false;
    bool FEmulated = false;
};

}  // namespace qm
