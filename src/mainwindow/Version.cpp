/*
 * Lays out a fixed-size dialog and runs it modally. The object outlives each showing: ShowModal
 * hides it at the end and keeps its position in FLastPosition, so CentredOn is needed only for the
 * first opening. The OK button and Escape both end the run with the same response.
 */
#include "mainwindow/Version.h"

#include "platform/DesignedLook.h"
#include "platform/ModalHook.h"
#include "resources/Pictures.h"

namespace qm {

// For an owner at 100,100 of 800 by 600 and a dialog of 314 by 115, the result is 343,342, as the
// halves are cut to whole pixels. A dialog larger than its owner gets a negative offset, which the
// final clamp stops at the screen's origin.
std::pair<int, int> CentredOn(int ownerLeft, int ownerTop, int ownerWidth, int ownerHeight,
                              int width, int height) {
    int left = ownerLeft + (ownerWidth - width) / 2;
    int top = ownerTop + (ownerHeight - height) / 2;
    return {std::max(left, 0), std::max(top, 0)};
}

TfrmVersion::TfrmVersion() {
    set_title("バージョン情報");
    set_resizable(false);
    set_modal(true);
    set_skip_taskbar_hint(true);
    set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
    get_style_context()->add_class("qm-dialog");
    UseDesignedLook(*this);
    Gtk::Box* area = get_content_area();
    area->set_spacing(0);
    area->set_border_width(0);
    get_action_area()->hide();
    area->pack_start(pnlClient, Gtk::PACK_EXPAND_WIDGET);
    pnlClient.set_size_request(314, 115);

    imgApplication.set(LogoPixbuf());
    imgApplication.set_size_request(120, 80);
    // Pango counts this size in 1024ths of a point, so 12288 is 12 points.
    lblApplication.set_markup(
        "<span font_family=\"ＭＳ Ｐゴシック, MS PGothic, IPAPGothic, sans-serif\" "
        "size=\"12288\" weight=\"bold\">Quillmere</span>");
    lblVersion.set_text("Version 1.11");
    lblCopyright.set_text("© 2026 Quillmere");
    btnOK.set_label("OK");
    btnOK.set_size_request(81, 21);
    btnOK.set_can_default(true);
    pnlClient.put(imgApplication, 8, 8);
    pnlClient.put(lblApplication, 136, 20);
    pnlClient.put(lblVersion, 136, 52);
    pnlClient.put(lblCopyright, 136, 68);
    pnlClient.put(btnOK, 228, 92);
    btnOK.signal_clicked().connect([this] { response(Gtk::RESPONSE_OK); });
    area->show_all();
    // A button can become the default only once it allows it and sits inside a window, hence this
    // late place. Enter then activates it.
    btnOK.grab_default();
}

bool TfrmVersion::on_key_press_event(GdkEventKey* event) {
    if (event->keyval == GDK_KEY_Escape) {
        response(Gtk::RESPONSE_OK);
        // Returning true stops GTK's own Escape handling, which would answer with a different
        // response.
        return true;
    }
    return Gtk::Dialog::on_key_press_event(event);
}

int TfrmVersion::ShowModal(Gtk::Window& owner) {
    set_transient_for(owner);
    if (!FLastPosition) {
        int ownerLeft = 0, ownerTop = 0, ownerWidth = 0, ownerHeight = 0, minimum = 0;
        owner.get_position(ownerLeft, ownerTop);
        owner.get_size(ownerWidth, ownerHeight);
        int width = 0, height = 0;
        get_preferred_width(minimum, width);
        get_preferred_height(minimum, height);
        FLastPosition = CentredOn(ownerLeft, ownerTop, ownerWidth, ownerHeight, width, height);
    }
    move(FLastPosition->first, FLastPosition->second);
    btnOK.grab_focus();
    int result = RunModal(*this);
    int x = 0, y = 0;
    // Read before hide, while the window is still on screen and its position is meaningful.
    get_position(x, y);
    FLastPosition = {x, y};
    hide();
    return result;
}

}  // namespace qm
