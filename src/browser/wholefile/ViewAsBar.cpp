/*
 * Turns three view buttons, an end button and a follow toggle into signals for the owner. Clicks
 * and calls from code both raise toggled, so quiet_ marks the changes made by show_choice and
 * show_following, and the handlers ignore those. chosen_view_ records the current view, and
 * show_choice brings the buttons into line with it.
 */
#include "browser/wholefile/ViewAsBar.h"

#include "base/Errors.h"

namespace qm {

ViewAsBar::ViewAsBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 2) {
    set_name("view-as-bar");
    set_margin_start(4);
    set_margin_end(4);
    set_margin_top(2);
    set_margin_bottom(2);
    standard_.set_active(true);
    for (auto* choice : {&standard_, &text_, &hex_}) {
        choice->set_focus_on_click(false);
        pack_start(*choice, Gtk::PACK_SHRINK);
    }
    standard_.set_tooltip_text("このファイルの種類に合わせて表示します");
    text_.set_tooltip_text("ファイルの内容をテキストとして表示します (Ctrl+U)");
    hex_.set_tooltip_text("ファイルのバイトを16進数で表示します");
    end_button_.set_tooltip_text("ファイルの末尾を表示します (Ctrl+End)");
    follow_.set_tooltip_text("ファイルに追記される行を表示し続けます");
    end_button_.set_focus_on_click(false);
    follow_.set_focus_on_click(false);
    pack_start(end_button_, Gtk::PACK_SHRINK, 8);
    pack_start(follow_, Gtk::PACK_SHRINK);
    show_all();
    // The children are shown first; no-show-all then keeps a parent's show_all from revealing the
    // bar.
    set_no_show_all(true);
    hide();  // until a local file is shown
    const auto chosen = [this](Gtk::ToggleButton& button, ViewAs view) {
        button.signal_toggled().connect([this, &button, view] {
            if (quiet_) return;
            // Pressing the button that is already down releases it, which leads into this branch.
            if (!button.get_active()) {
                // The one down stays down until another is chosen.
                if (chosen_view_ == view) show_choice(view);
                return;
            }
            // Runs before the signal, so a listener that reads choice() gets the new view.
            show_choice(view);
            guarded([&] { chosen_.emit(view); });
        });
    };
    chosen(standard_, ViewAs::standard);
    chosen(text_, ViewAs::text);
    chosen(hex_, ViewAs::hex);
    end_button_.signal_clicked().connect([this] { guarded([&] { end_.emit(); }); });
    follow_.signal_toggled().connect([this] {
        if (!quiet_) guarded([&] { follow_toggled_.emit(follow_.get_active()); });
    });
}

Gtk::ToggleButton& ViewAsBar::button(ViewAs view) {
    return view == ViewAs::text ? text_ : view == ViewAs::hex ? hex_ : standard_;
}

void ViewAsBar::show_choice(ViewAs view) {
    // set_active raises toggled at once for a button that changes, so the flag has to cover the
    // whole loop.
    quiet_ = true;
    chosen_view_ = view;
    for (ViewAs each : {ViewAs::standard, ViewAs::text, ViewAs::hex})
        button(each).set_active(each == view);
    quiet_ = false;
}

ViewAs ViewAsBar::choice() const { return chosen_view_; }

void ViewAsBar::show_following(bool following) {
    quiet_ = true;
    follow_.set_active(following);
    quiet_ = false;
}

}  // namespace qm
