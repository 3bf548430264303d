#include "browser/engine/PageBar.h"

#include "base/Errors.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace qm {

PageBar::PageBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), close_button_("×") {
    set_name("page-bar");
    set_valign(Gtk::ALIGN_START);
    set_halign(Gtk::ALIGN_FILL);
    set_border_width(4);
    label_.set_xalign(0);
    label_.set_line_wrap(true);
    label_.set_selectable(false);
    for (Gtk::Button* button : {&action_button_, &close_button_}) {
        button->set_can_focus(false);
        button->set_focus_on_click(false);
    }
    pack_start(label_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(action_button_, Gtk::PACK_SHRINK);
    pack_start(close_button_, Gtk::PACK_SHRINK);
    action_button_.signal_clicked().connect([this] {
        auto action = action_;
        dismiss();
        if (action) guarded(action);
    });
    close_button_.signal_clicked().connect([this] { dismiss(); });
    // A background of its own, so page text never shows through.
    auto css = Gtk::CssProvider::create();
    css->load_from_data("#page-bar { background: #ffffe1; border-bottom: 1px solid #a0a0a0; }");
    get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    set_no_show_all(true);
}

void PageBar::show_message(const std::string& text, const std::string& action_label,
                           std::function<void()> action) {
    label_.set_text(text);
    action_ = std::move(action);
    action_button_.set_label(action_label);
    action_button_.set_visible(!action_label.empty());
    label_.show();
    close_button_.show();
    show();
}

void PageBar::dismiss() {
    action_ = nullptr;
    hide();
}

}  // namespace qm
