#pragma once
// The bar above a local file in the pane: how to view it (the program's page for its kind, its
// own bytes as text, or hex), and the way to its end and to following it as it grows.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/togglebutton.h>

namespace qm {

enum class ViewAs { standard, text, hex };

class ViewAsBar : public Gtk::Box {
public:
    ViewAsBar();

    // Shows `view` as chosen, without telling anyone.
    void show_choice(ViewAs view);
    ViewAs choice() const;
    void show_following(bool following);
    bool following() const { return follow_.get_active(); }

    sigc::signal<void(ViewAs)>& signal_chosen() { return chosen_; }
    sigc::signal<void()>& signal_end() { return end_; }
    sigc::signal<void(bool)>& signal_follow() { return follow_toggled_; }

    // The buttons, for tests to press.
    Gtk::ToggleButton& button(ViewAs view);
    Gtk::Button& end_button() { return end_button_; }
    Gtk::ToggleButton& follow_button() { return follow_; }

private:
    // One of the three is down at a time. Toggle buttons kept so by hand, not radio buttons:
    // those bring the theme's pictures of radio marks, and with them the SVG library (6 MiB).
    Gtk::ToggleButton standard_{"標準"}, text_{"テキスト"}, hex_{"16進数"};
    Gtk::Button end_button_{"末尾へ"};
    Gtk::ToggleButton follow_{"末尾を追う"};
    bool quiet_ = false;
    ViewAs chosen_view_ = ViewAs::standard;
    sigc::signal<void(ViewAs)> chosen_;
    sigc::signal<void()> end_;
    sigc::signal<void(bool)> follow_toggled_;
};

}  // namespace qm
