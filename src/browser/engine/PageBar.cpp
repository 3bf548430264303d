#include "browser/engine/PageBar.h"

#include "base/Errors.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace qm {

PageBar::PageBar()
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2),
      message_row_(Gtk::ORIENTATION_HORIZONTAL, 8),
      notice_row_(Gtk::ORIENTATION_HORIZONTAL, 8),
      close_button_("×") {
    set_name("page-bar");
    set_valign(Gtk::ALIGN_START);
    set_border_width(4);
    for (Gtk::Label* label : {&message_, &notice_}) {
        label->set_xalign(0);
        label->set_line_wrap(true);
    }
    for (Gtk::Button* button : {&action_button_, &close_button_}) {
        button->set_can_focus(false);
        button->set_focus_on_click(false);
    }
    message_row_.pack_start(message_, Gtk::PACK_EXPAND_WIDGET);
    notice_row_.pack_start(notice_, Gtk::PACK_EXPAND_WIDGET);
    notice_row_.pack_start(action_button_, Gtk::PACK_SHRINK);
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    rows->pack_start(message_row_, Gtk::PACK_SHRINK);
    rows->pack_start(notice_row_, Gtk::PACK_SHRINK);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->pack_start(*rows, Gtk::PACK_EXPAND_WIDGET);
    line->pack_start(close_button_, Gtk::PACK_SHRINK);
    pack_start(*line, Gtk::PACK_SHRINK);
    action_button_.signal_clicked().connect([this] {
        auto action = std::move(action_);
        notice_.set_text("");
        update();
        if (action) guarded(action);
    });
    close_button_.signal_clicked().connect([this] { dismiss(); });
    // A background of its own, so page text never shows through.
    auto css = Gtk::CssProvider::create();
    css->load_from_data("#page-bar { background: #ffffe1; border-bottom: 1px solid #a0a0a0; }");
    get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    set_no_show_all(true);
}

void PageBar::show_message(const std::string& text) {
    message_.set_text(text);
    update();
}

void PageBar::show_notice(const std::string& text, const std::string& action_label,
                          std::function<void()> action) {
    notice_.set_text(text);
    action_button_.set_label(action_label);
    action_ = std::move(action);
    update();
}

void PageBar::dismiss() {
    message_.set_text("");
    notice_.set_text("");
    action_ = nullptr;
    update();
}

void PageBar::update() {
    bool message = !message_.get_text().empty();
    bool notice = !notice_.get_text().empty();
    message_row_.set_visible(message);
    notice_row_.set_visible(notice);
    for (Gtk::Widget* widget :
         std::initializer_list<Gtk::Widget*>{&message_, &notice_, &close_button_,
                                             close_button_.get_parent(), message_row_.get_parent()})
        widget->show();
    // A notice with nothing to allow has no button.
    action_button_.set_visible(!action_button_.get_label().empty());
    set_visible(message || notice);
}

}  // namespace qm
