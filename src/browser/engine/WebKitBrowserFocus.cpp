// A Tab press the page answers by moving the focus out of itself. The engine then hands the
// same press back to the window as well, once the focus has moved on, as if the page had left
// it alone; the view meanwhile waits for that press to come back through it, and until then
// passes the next key it gets to the window instead of the page.
#include "browser/engine/WebKitBrowser.h"

#include <webkit2/webkit2.h>

namespace qm {
namespace {

bool is_tab(guint keyval) {
    return keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab;
}

}  // namespace

void WebKitBrowser::note_tab_press(const GdkEventKey& event) {
    // A press a program made has no time of its own, and cannot be told from its return.
    if (event.type != GDK_KEY_PRESS || !is_tab(event.keyval) || event.time == GDK_CURRENT_TIME)
        return;
    // An input method may add bits of its own to the state of a press it passes on.
    const KeyPress press{event.time, event.keyval, event.state & GDK_MODIFIER_MASK,
                         event.hardware_keycode};
    if (page_tab_ == press)
        page_tab_.reset();  // the press come back, while the page still has the focus
    else
        page_tab_ = press;
}

bool WebKitBrowser::reclaim_key(GdkEventKey* event) {
    if (!view_ || !page_tab_ || event->type != GDK_KEY_PRESS) return false;
    const KeyPress press{event->time, event->keyval, event->state & GDK_MODIFIER_MASK,
                         event->hardware_keycode};
    GtkWidget* view = GTK_WIDGET(view_.get());
    // Where the page left the focus alone, the press goes on to move it, once.
    if (press != *page_tab_ || gtk_widget_is_focus(view)) return false;
    // The page moved the focus itself: the view takes its press back, and nothing moves again.
    gtk_widget_event(view, reinterpret_cast<GdkEvent*>(event));
    page_tab_.reset();
    return true;
}

}  // namespace qm
