#pragma once
// Input as a person would give it, delivered through GTK's own event dispatch so that key
// bindings, mnemonics and delete handlers run as they do for real events.

#include <gtkmm.h>

namespace qmtest {

namespace detail {

inline void Dispatch(GdkEvent* event) {
    gtk_main_do_event(event);
    gdk_event_free(event);
}

}  // namespace detail

// Presses and releases `keyval` (with `state` modifiers held) in `window`.
inline void SendKey(Gtk::Window& window, guint keyval, guint state = 0) {
    GdkWindow* target = window.get_window()->gobj();
    GdkDisplay* display = gdk_window_get_display(target);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(target));
        event->key.time = GDK_CURRENT_TIME;
        event->key.state = state;
        event->key.keyval = keyval;
        event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
        event->key.group = count > 0 ? static_cast<guint8>(keys[0].group) : 0;
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        detail::Dispatch(event);
    }
    g_free(keys);
}

// What the window manager sends when the title bar's close button is pressed.
inline void SendClose(Gtk::Window& window) {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    event->any.send_event = TRUE;
    detail::Dispatch(event);
}

}  // namespace qmtest
