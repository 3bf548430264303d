#pragma once

#include <gtkmm.h>

#include <string>

namespace qm {

// A caption with "&" access keys as GTK's mnemonic text: "&X" underlines X, "&&" is a plain
// "&", and an "_" of the caption stays a plain "_".
std::string mnemonic_caption(const std::string& caption);

// Hides a separator that would stand first or last in the menu or right after another one, and
// shows again one that stands between two shown entries.
void apply_separator_rule(Gtk::Menu& menu);

}  // namespace qm

namespace qm {

// A menu entry with a check mark that only the program sets: choosing it raises
// signal_chosen() and does not toggle the mark by itself, and setting the mark raises nothing.
class CheckMenuItem : public Gtk::CheckMenuItem {
public:
    bool checked() const { return get_active(); }
    void set_checked(bool checked) {
        setting_ = true;
        set_active(checked);  // GTK changes the mark only by activating the entry
        setting_ = false;
    }
    sigc::signal<void()>& signal_chosen() { return chosen_; }

protected:
    void on_activate() override {
        if (setting_) {
            Gtk::CheckMenuItem::on_activate();
        } else {
            chosen_.emit();
        }
    }

private:
    bool setting_ = false;
    sigc::signal<void()> chosen_;
};

}  // namespace qm
