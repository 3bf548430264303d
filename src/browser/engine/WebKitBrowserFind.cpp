// The find bar over the page, opened by Ctrl+F in the page or from its context menu.
#include "browser/engine/FindBar.h"
#include "browser/engine/WebKitBrowser.h"

#include <webkit2/webkit2.h>

namespace qm {

void WebKitBrowser::open_find_bar() {
    make_view();
    if (whole_file_.get_visible()) {
        whole_file_.open_find();
        return;
    }
    find_bar_->open(made_page_shown() && !made_page_whole_address_.empty());
}

bool WebKitBrowser::on_view_key_press(GdkEventKey* event) {
    note_tab_press(*event);
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers == GDK_CONTROL_MASK &&
        (event->keyval == GDK_KEY_f || event->keyval == GDK_KEY_F)) {
        open_find_bar();
        return true;
    }
    return on_view_as_key_press(event);
}

}  // namespace qm
