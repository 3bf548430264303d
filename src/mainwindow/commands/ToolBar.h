#pragma once
// The bar under the menu: the navigation buttons, the address box and the go and print
// buttons, at their fixed sizes, each bound to its command. The address box takes the width between
// the button groups.

#include "widgets/Commands.h"
#include "widgets/ShrinkableFixed.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/frame.h>

namespace qm {

class ToolBar : public Gtk::Frame {
public:
    explicit ToolBar(Commands& commands);

    Gtk::Button back_button, forward_button, stop_button, refresh_button, home_button;
    Gtk::Button go_button, print_button;
    Gtk::ComboBoxText address_box{true};

    Gtk::Box box{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Frame navigation_panel, address_panel, go_panel;
    Gtk::Box navigation_bar{Gtk::ORIENTATION_HORIZONTAL}, go_bar{Gtk::ORIENTATION_HORIZONTAL};
    ShrinkableFixed address_area;

private:
    void on_tool_bar_size_allocate();
};

}  // namespace qm
