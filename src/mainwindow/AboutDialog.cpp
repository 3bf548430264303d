/*
 * Lays out the About box by hand on a Gtk::Fixed, with positions passed through designed_size().
 * The dialog's own button row is hidden and an OK button in the content takes its place, so the
 * constructor connects that button to the dialog's response itself. Escape gives the same response
 * as the button.
 */
#include "mainwindow/AboutDialog.h"

#include "resources/Pictures.h"
#include "widgets/DesignedLook.h"
#include "widgets/Modal.h"

namespace qm {

AboutDialog::AboutDialog() {
    set_title("バージョン情報");
    set_resizable(false);
    set_modal(true);
    set_skip_taskbar_hint(true);
    set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
    use_designed_look(*this);
    Gtk::Box* area = get_content_area();
    area->set_spacing(0);
    area->set_border_width(0);
    get_action_area()->hide();
    area->pack_start(content, Gtk::PACK_EXPAND_WIDGET);
    content.set_size_request(designed_size(314), designed_size(115));

    picture.set(logo_pixbuf());
    picture.set_size_request(120, 80);
    // 12 points at 96 dpi, grown with the person's text.
    name_label.set_markup(
        "<span font_desc=\"ＭＳ Ｐゴシック, MS PGothic, IPAPGothic, sans-serif "
        "Bold " +
        std::to_string(designed_size(16)) + "px\">Quillmere</span>");
    version_label.set_text("Version 1.11");
    copyright_label.set_text("© 2026 Quillmere");
    ok_button.set_label("OK");
    ok_button.set_size_request(designed_size(81), designed_size(21));
    ok_button.set_can_default(true);
    content.put(picture, designed_size(8), designed_size(8));
    content.put(name_label, designed_size(136), designed_size(20));
    content.put(version_label, designed_size(136), designed_size(52));
    content.put(copyright_label, designed_size(136), designed_size(68));
    // In design units the button ends at 228 + 81 = 309 of 314 across and 92 + 21 = 113 of 115
    // down, so a larger button needs a larger content area.
    content.put(ok_button, designed_size(228), designed_size(92));
    ok_button.signal_clicked().connect([this] { response(Gtk::RESPONSE_OK); });
    area->show_all();
    // Makes Enter press OK, which needs set_can_default() to have been called first.
    ok_button.grab_default();
}

bool AboutDialog::on_key_press_event(GdkEventKey* event) {
    if (event->keyval == GDK_KEY_Escape) {
        // Answered here, so that Escape does not reach GTK's own handling, which would close with
        // a different response.
        response(Gtk::RESPONSE_OK);
        return true;
    }
    return Gtk::Dialog::on_key_press_event(event);
}

}  // namespace qm
