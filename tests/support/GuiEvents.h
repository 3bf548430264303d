#pragma once
// Input as a person would give it, delivered through GTK's own event dispatch so that key
// bindings, mnemonics and delete handlers run as they do for real events.

#include "base/GHandles.h"
#include "support/MainLoop.h"

#include <gtkmm.h>

#include <string>
#include <vector>

namespace qmtest {

namespace detail {

inline void dispatch(GdkEvent* event) {
    gtk_main_do_event(event);
    gdk_event_free(event);
}

}  // namespace detail

// Gives `window` the keyboard focus, as a click on it would, and waits until the X server has
// given it. A window that is not yet active leaves focus moves undone (a tree view then takes
// Tab as the focus coming in from outside), and shortly after mapping it is not active yet:
// the focus comes from the server a little later, much later on a busy machine.
[[nodiscard]] inline bool make_active(Gtk::Window& window) {
    window.present();
    return run_until([&] { return window.is_active(); });
}

// Presses and releases `keyval` (with `state` modifiers held) in `window`.
inline void send_key(Gtk::Window& window, guint keyval, guint state = 0) {
    GdkWindow* target = window.get_window()->gobj();
    GdkDisplay* display = gdk_window_get_display(target);
    qm::GFreePtr<GdkKeymapKey[]> keys;
    gint count = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval,
                                      qm::out_ptr(keys), &count);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(target));
        event->key.time = GDK_CURRENT_TIME;
        event->key.state = state;
        event->key.keyval = keyval;
        event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
        event->key.group = count > 0 ? static_cast<guint8>(keys[0].group) : 0;
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        detail::dispatch(event);
    }
}

// A press of mouse `button` at (x, y) of a tree view's rows; GDK_2BUTTON_PRESS is the press
// that completes a double-click.
inline void press_on_rows(Gtk::TreeView& view, double x, double y,
                          guint button = GDK_BUTTON_PRIMARY, GdkEventType type = GDK_BUTTON_PRESS) {
    GdkEvent* press = gdk_event_new(type);
    press->button.window = GDK_WINDOW(g_object_ref(view.get_bin_window()->gobj()));
    press->button.button = button;
    press->button.x = x;
    press->button.y = y;
    press->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(
        press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(GTK_WIDGET(view.gobj()), press);
    gdk_event_free(press);
}

// What the window manager sends when the title bar's close button is pressed.
inline void send_close(Gtk::Window& window) {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    event->any.send_event = TRUE;
    detail::dispatch(event);
}

// Drops `uris` as a text/uri-list at (x, y) of `window` through the toolkit's own signal, with
// the selection data that an X drop gives. False when that data could not be made.
[[nodiscard]] inline bool drop_uris(Gtk::Window& window, int x, int y,
                                    const std::vector<std::string>& uris) {
    std::string list;
    for (const std::string& uri : uris) list += uri + "\r\n";
    auto clipboard = Gtk::Clipboard::get(gdk_atom_intern("QM_TEST_DROP", FALSE));
    clipboard->set(
        {Gtk::TargetEntry("text/uri-list")},
        [list](Gtk::SelectionData& data, guint) {
            data.set("text/uri-list", 8, reinterpret_cast<const guint8*>(list.data()),
                     static_cast<int>(list.size()));
        },
        [] {});
    Gtk::SelectionData data = clipboard->wait_for_contents("text/uri-list");
    if (!data.gobj()) return false;
    GList* targets =
        g_list_append(nullptr, GDK_ATOM_TO_POINTER(gdk_atom_intern("text/uri-list", FALSE)));
    auto context =
        qm::GObjectRef<GdkDragContext>::adopt(gdk_drag_begin(window.get_window()->gobj(), targets));
    g_signal_emit_by_name(window.gobj(), "drag-data-received", context.get(), x, y, data.gobj(), 0u,
                          0u);
    gdk_drag_drop_done(context.get(), FALSE);
    g_list_free(targets);
    return true;
}

}  // namespace qmtest
