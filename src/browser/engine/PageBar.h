#pragma once
// A bar across the top of a page's view, in two rows shown as needed: the last thing the page
// said (its alerts), and what was kept from it, with the action that allows it. It is GTK's
// info bar, told to assistive technology as a notification when it appears; it never takes the
// keyboard as it appears, so the person's place in the file list or the page stays where it
// was, but Tab reaches its buttons.

#include <gtkmm/button.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

namespace qm {

class PageBar : public Gtk::InfoBar {
public:
    PageBar();

    // What the page said; replaces what it said before.
    void show_message(const std::string& text);
    // What was kept from the page, with a button that runs `action`.
    void show_notice(const std::string& text, const std::string& action_label,
                     std::function<void()> action);
    void dismiss();

    // The rows' texts, the page's first, for tests.
    std::string text() const { return message_.get_text(); }
    std::string notice() const { return notice_.get_text(); }
    // Presses the notice's button as a click would.
    void activate_action() { action_button_.clicked(); }

protected:
    // Tab moves through the notice's button and the close button, in that order.
    bool on_focus(Gtk::DirectionType direction) override;

private:
    void update();

    Gtk::Box message_row_;
    Gtk::Box notice_row_;
    Gtk::Label message_;
    Gtk::Label notice_;
    Gtk::Button action_button_;
    Gtk::Button close_button_;
    std::function<void()> action_;
};

}  // namespace qm
