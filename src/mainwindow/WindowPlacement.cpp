#include "mainwindow/WindowPlacement.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace qm {

TWindowPlacement::TWindowPlacement(Gtk::Window& window) : FWindow(window) {
    FWindow.signal_configure_event().connect(sigc::mem_fun(*this, &TWindowPlacement::OnConfigure),
                                             false);
    FWindow.signal_window_state_event().connect(
        sigc::mem_fun(*this, &TWindowPlacement::OnWindowState), false);
}

void TWindowPlacement::SetBounds(const TBounds& bounds) {
    FNormal = bounds;
    if (FMaximized) return;
    FWindow.move(bounds.left, bounds.top);
    FWindow.resize(bounds.width, bounds.height);
}

TBounds TWindowPlacement::CurrentBounds() const {
    TBounds b;
    FWindow.get_position(b.left, b.top);
    FWindow.get_size(b.width, b.height);
    return b;
}

bool TWindowPlacement::ManagerMaximizes() const {
#ifdef GDK_WINDOWING_X11
    GdkScreen* screen = FWindow.get_screen()->gobj();
    if (GDK_IS_X11_SCREEN(screen)) {
        return gdk_x11_screen_supports_net_wm_hint(
            screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT"));
    }
#endif
    return true;
}

Gdk::Rectangle TWindowPlacement::MonitorArea() const {
    auto display = FWindow.get_display();
    auto monitor = display->get_primary_monitor();
    if (!monitor) monitor = display->get_monitor(0);
    Gdk::Rectangle area;
    if (monitor) monitor->get_workarea(area);
    return area;
}

void TWindowPlacement::Maximize() {
    if (FMaximized) return;
    FMaximized = true;
    FEmulated = !ManagerMaximizes();
    if (!FEmulated) {
        FWindow.maximize();
        return;
    }
    Gdk::Rectangle area = MonitorArea();
    FWindow.move(area.get_x(), area.get_y());
    FWindow.resize(area.get_width(), area.get_height());
}

void TWindowPlacement::Restore() {
    if (!FMaximized) return;
    FMaximized = false;
    if (FEmulated) {
        SetBounds(FNormal);
    } else {
        FWindow.unmaximize();
    }
}

bool TWindowPlacement::OnConfigure(GdkEventConfigure* event) {
    if (!FMaximized) {
        int left = 0, top = 0;
        FWindow.get_position(left, top);
        FNormal = {left, top, event->width, event->height};
    }
    return false;
}

bool TWindowPlacement::OnWindowState(GdkEventWindowState* event) {
    if (!FEmulated && (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED)) {
        FMaximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    }
    return false;
}

}  // namespace qm
