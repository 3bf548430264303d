/*
 * Shows a message and a notice in one bar whose look follows from its texts. The methods that
 * change a text, and both buttons' handlers, end up in update(), which works out from the labels
 * which rows, buttons and accessible name to show, and hides the bar when both texts are empty.
 * There is no separate state for being open, so a change that skips update() leaves the bar out of
 * date.
 */
#include "browser/engine/PageBar.h"

#include "base/Errors.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <vector>

namespace qm {

PageBar::PageBar()
    : message_row_(Gtk::ORIENTATION_HORIZONTAL, 8), notice_row_(Gtk::ORIENTATION_HORIZONTAL, 8) {
    set_name("page-bar");
    set_valign(Gtk::ALIGN_START);
    set_message_type(Gtk::MESSAGE_INFO);
    for (Gtk::Label* label : {&message_, &notice_}) {
        label->set_xalign(0);
        label->set_line_wrap(true);
    }
    // A click leaves the focus where it was; Tab still reaches the buttons.
    for (Gtk::Button* button : {&action_button_, &close_button_}) button->set_focus_on_click(false);
    close_button_.set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_MENU);
    close_button_.set_relief(Gtk::RELIEF_NONE);
    close_button_.set_tooltip_text("閉じる");
    close_button_.get_accessible()->set_name("閉じる");
    message_row_.pack_start(message_, Gtk::PACK_EXPAND_WIDGET);
    notice_row_.pack_start(notice_, Gtk::PACK_EXPAND_WIDGET);
    notice_row_.pack_start(action_button_, Gtk::PACK_SHRINK);
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    rows->pack_start(message_row_, Gtk::PACK_SHRINK);
    rows->pack_start(notice_row_, Gtk::PACK_SHRINK);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->pack_start(*rows, Gtk::PACK_EXPAND_WIDGET);
    line->pack_start(close_button_, Gtk::PACK_SHRINK);
    close_button_.set_valign(Gtk::ALIGN_START);
    line->show_all();
    if (auto* content = dynamic_cast<Gtk::Box*>(get_content_area()))
        content->pack_start(*line, Gtk::PACK_EXPAND_WIDGET);
    action_button_.signal_clicked().connect([this] {
        // Moved out, and the notice cleared, before it runs, so that an action which shows a new
        // notice does not have it wiped afterwards. A message stays on view.
        auto action = std::move(action_);
        notice_.set_text("");
        update();
        if (action) guarded(action);
    });
    close_button_.signal_clicked().connect([this] { dismiss(); });
    // Screen readers speak a notification as it comes into view, with its name.
    get_accessible()->set_role(Atk::ROLE_NOTIFICATION);
    // A show_all() on a parent must not bring up the bar while it has nothing to say.
    set_no_show_all(true);
}

bool PageBar::on_focus(Gtk::DirectionType direction) {
    if (direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD)
        return Gtk::InfoBar::on_focus(direction);
    std::vector<Gtk::Widget*> buttons;
    // The button's own flag can stay set while its row is hidden, so both are asked.
    if (notice_row_.get_visible() && action_button_.get_visible())
        buttons.push_back(&action_button_);
    buttons.push_back(&close_button_);
    if (direction == Gtk::DIR_TAB_BACKWARD) std::reverse(buttons.begin(), buttons.end());
    // With both buttons and Tab forward: no focus gives 0, the notice's button; focus there gives
    // 1, the close button; focus there gives 2, past the end, and false lets the focus leave the
    // bar.
    std::size_t next = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->has_focus()) next = i + 1;
    if (next >= buttons.size()) return false;
    buttons[next]->grab_focus();
    return true;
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
    // Dropping the action also lets go of whatever it captured; the button's label may stay, as
    // its row is hidden.
    action_ = nullptr;
    update();
}

void PageBar::update() {
    const std::string message = message_.get_text(), notice = notice_.get_text();
    message_row_.set_visible(!message.empty());
    notice_row_.set_visible(!notice.empty());
    for (Gtk::Widget* widget :
         std::initializer_list<Gtk::Widget*>{&message_, &notice_, &close_button_})
        widget->show();
    // A notice with nothing to allow has no button.
    action_button_.set_visible(!action_button_.get_label().empty());
    // With one text empty, joining the two gives just the other, with no stray line break.
    get_accessible()->set_name(message.empty() || notice.empty() ? message + notice
                                                                 : message + "\n" + notice);
    // Named before it shows, so that the notification is spoken with its text.
    set_visible(!message.empty() || !notice.empty());
}

}  // namespace qm
