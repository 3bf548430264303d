#pragma once
// The main window's menu bar: the order of its entries, each bound to its command. The entries
// are public so that their menus can be opened and looked at.

#include "widgets/Commands.h"
#include "widgets/MenuRules.h"

#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

namespace qm {

class MainMenu : public Gtk::MenuBar {
public:
    explicit MainMenu(Commands& commands);

    Gtk::MenuItem file_menu_item, save_as_item, page_setup_item, print_item, print_preview_item,
        properties_item, exit_item;
    Gtk::MenuItem edit_menu_item, cut_item, copy_item, paste_item, select_all_item;
    Gtk::MenuItem view_menu_item, back_item, forward_item, home_item, stop_item, refresh_item,
        text_size_item;
    CheckMenuItem tool_bar_item, status_bar_item, hidden_files_item;
    CheckMenuItem text_size_largest_item, text_size_larger_item, text_size_medium_item,
        text_size_smaller_item, text_size_smallest_item;
    Gtk::MenuItem favorites_menu_item, edit_favorites_item;
    Gtk::MenuItem help_menu_item, about_item;
    Gtk::SeparatorMenuItem separator1, separator2, separator3, separator4, separator5, separator6,
        separator7;
    Gtk::Menu file_menu, edit_menu, view_menu, text_size_menu, favorites_menu, help_menu;
};

}  // namespace qm
