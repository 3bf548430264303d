/*
 * Builds the bar as three framed panels in a row, with fixed-width button groups at both ends and
 * the address box stretching between them. The constructor assembles the widgets once, then fills
 * both groups from one table that ties a button to its picture, command and group. Width is
 * settled later: each size allocation of the bar runs a handler that fits the address box to its
 * panel.
 */
#include "mainwindow/commands/ToolBar.h"

#include "resources/Pictures.h"
#include "widgets/DesignedLook.h"

#include <atkmm/object.h>
#include <gtkmm/image.h>

#include <algorithm>

namespace qm {
namespace {

void set_panel(Gtk::Frame& frame, const char* look) {
    frame.set_shadow_type(Gtk::SHADOW_IN);
    frame.get_style_context()->add_class(look);
}

}  // namespace

ToolBar::ToolBar(Commands& commands) {
    set_panel(*this, "qm-lowered");
    // A size of -1 sets no request in that direction, so here only the height is asked for.
    set_size_request(-1, designed_size(30));
    add(box);
    set_panel(navigation_panel, "qm-raised");
    set_panel(address_panel, "qm-blank");
    set_panel(go_panel, "qm-raised");
    navigation_panel.set_size_request(designed_size(124), -1);
    go_panel.set_size_request(designed_size(55), -1);
    box.pack_start(navigation_panel, Gtk::PACK_SHRINK);
    box.pack_start(address_panel, Gtk::PACK_EXPAND_WIDGET);
    box.pack_end(go_panel, Gtk::PACK_SHRINK);
    navigation_panel.add(navigation_bar);
    go_panel.add(go_bar);
    address_panel.add(address_area);
    address_area.put(address_box, designed_size(3), designed_size(3));
    address_box.set_name("address-box");
    address_box.get_style_context()->add_class("qm-address");
    // A combo box is otherwise told by the text it shows, the address itself.
    address_box.get_accessible()->set_name("アドレス");
    address_box.get_entry()->get_accessible()->set_name("アドレス");
    // The 0 is not the final width; on_tool_bar_size_allocate() sets that from the panel's width.
    address_box.set_size_request(0, designed_size(20));
    navigation_bar.set_margin_start(4 - 1);
    go_bar.set_margin_start(4 - 1);
    navigation_bar.set_valign(Gtk::ALIGN_CENTER);
    go_bar.set_valign(Gtk::ALIGN_CENTER);

    struct ButtonDef {
        Gtk::Button& button;
        ToolPicture picture;
        const char* command;
        Gtk::Box& bar;
    };
    // Table order is packing order, so within a group the buttons stand left to right as listed.
    const ButtonDef buttons[] = {
        {back_button, ToolPicture::back, "back", navigation_bar},
        {forward_button, ToolPicture::forward, "forward", navigation_bar},
        {stop_button, ToolPicture::stop, "stop", navigation_bar},
        {refresh_button, ToolPicture::refresh, "refresh", navigation_bar},
        {home_button, ToolPicture::home, "home", navigation_bar},
        {go_button, ToolPicture::go, "go", go_bar},
        {print_button, ToolPicture::print, "print", go_bar},
    };
    for (const ButtonDef& def : buttons) {
        def.button.set_image(*Gtk::manage(new Gtk::Image(tool_picture_pixbuf(def.picture))));
        def.button.set_relief(Gtk::RELIEF_NONE);
        // Clicking or tabbing therefore leaves the keyboard focus where it was.
        def.button.set_can_focus(false);
        def.button.set_size_request(designed_size(23), designed_size(22));
        def.button.get_style_context()->add_class("qm-tool");
        commands.bind(def.command, def.button);
        def.bar.pack_start(def.button, Gtk::PACK_SHRINK);
    }
    signal_size_allocate().connect([this](Gtk::Allocation&) { on_tool_bar_size_allocate(); }, true);
}

// With a panel 400 wide and designed_size(3) giving 3, the box gets 400 - 6 - 2 = 392; a very
// narrow panel gives 0, not a negative width.
void ToolBar::on_tool_bar_size_allocate() {
    // Runs after the bar's panels are laid out; the box is then given its width directly, as
    // its panel places it without sizing it.
    int width = std::max(0, address_panel.get_allocated_width() - 2 * designed_size(3) - 2);
    Gtk::Allocation allocation = address_box.get_allocation();
    if (allocation.get_width() == width) return;
    // The results go unused, but GTK expects a widget to be measured before it is allocated a
    // size.
    int minimum = 0, natural = 0;
    address_box.get_preferred_width(minimum, natural);
    allocation.set_width(width);
    address_box.size_allocate(allocation);
}

}  // namespace qm
