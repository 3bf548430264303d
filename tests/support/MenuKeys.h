#pragma once
// Menus opened and entries chosen from the keyboard, as a person does: Alt with a menu's
// access key opens it from the menu bar, the access key alone chooses within an open menu.

#include "support/GuiEvents.h"
#include "support/MainLoop.h"

#include <gtkmm.h>

namespace qmtest {

// The popup window that shows `menu` while it is open.
inline Gtk::Window& menu_window(Gtk::Menu& menu) {
    return *dynamic_cast<Gtk::Window*>(menu.get_toplevel());
}

// Alt+key in `window`; true once `menu` is on screen. A menu cannot open while another program
// holds the pointer and keyboard (tests running side by side on one display), so it is asked
// again until it opens.
inline bool open_from_menu_bar(Gtk::Window& window, Gtk::MenuShell& bar, guint accessKey,
                               Gtk::Menu& menu) {
    return run_until(
        [&] {
            bar.deactivate();
            send_key(window, accessKey, GDK_MOD1_MASK);
            return run_until([&] { return menu.get_mapped(); }, std::chrono::milliseconds(500));
        },
        std::chrono::seconds(10));
}

// The access key in the open menu `in`: chooses its entry, or opens its submenu `opens`.
inline bool press_in_menu(Gtk::Menu& in, guint accessKey, Gtk::Menu* opens = nullptr) {
    send_key(menu_window(in), accessKey);
    return run_until([&] { return opens ? opens->get_mapped() : !in.get_mapped(); },
                     std::chrono::seconds(5));
}

}  // namespace qmtest
