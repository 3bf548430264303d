#pragma once
// A bar across the top of a page's view: what a page said (its alerts), or what was kept from
// it, with at most one action. It never takes the keyboard: nothing in it can hold the focus,
// so the person's place in the file list or the page stays where it was.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

namespace qm {

class PageBar : public Gtk::Box {
public:
    PageBar();

    // Shows `text`, with a button that runs `action` when `action_label` is not empty.
    void show_message(const std::string& text, const std::string& action_label = {},
                      std::function<void()> action = {});
    void dismiss();
    std::string text() const { return label_.get_text(); }
    // Presses the action button as a click would.
    void activate_action() { action_button_.clicked(); }

private:
    Gtk::Label label_;
    Gtk::Button action_button_;
    Gtk::Button close_button_;
    std::function<void()> action_;
};

}  // namespace qm
