/*
 * Builds the menu bar from a table: each row puts one item into one menu and, where it names a
 * command, binds the item to it, so captions and handlers come from Commands. The menus are then
 * hung on the bar, given their separator rule and shown. Items without a command get their
 * captions here.
 */
#include "mainwindow/commands/MainMenu.h"

#include <atkmm/object.h>

namespace qm {
namespace {

void caption(Gtk::MenuItem& item, const char* caption) {
    item.set_label(mnemonic_caption(caption));
    // Makes GTK read an underscore in the label as the mark of the access key.
    item.set_use_underline(true);
}

}  // namespace

MainMenu::MainMenu(Commands& commands) {
    struct Entry {
        Gtk::Menu* menu;
        Gtk::MenuItem* item;
        const char* command;  // null for a separator
    };
    // Row order is the order within each menu, as rows are appended one by one. Each row names its
    // own menu, so the text size rows can stand among the view rows: separator6 still lands right
    // after text_size_item in the view menu.
    const Entry entries[] = {
        {&file_menu, &save_as_item, "save_as"},
        {&file_menu, &separator4, nullptr},
        {&file_menu, &page_setup_item, "page_setup"},
        {&file_menu, &print_item, "print"},
        {&file_menu, &print_preview_item, "print_preview"},
        {&file_menu, &separator3, nullptr},
        {&file_menu, &properties_item, "properties"},
        {&file_menu, &exit_item, "quit"},
        {&edit_menu, &cut_item, "cut"},
        {&edit_menu, &copy_item, "copy"},
        {&edit_menu, &paste_item, "paste"},
        {&edit_menu, &separator1, nullptr},
        {&edit_menu, &select_all_item, "select_all"},
        {&view_menu, &tool_bar_item, "tool_bar"},
        {&view_menu, &status_bar_item, "status_bar"},
        {&view_menu, &separator2, nullptr},
        {&view_menu, &back_item, "back"},
        {&view_menu, &forward_item, "forward"},
        {&view_menu, &home_item, "home"},
        {&view_menu, &stop_item, "stop"},
        {&view_menu, &refresh_item, "refresh"},
        {&view_menu, &separator5, nullptr},
        {&view_menu, &text_size_item, nullptr},  // opens its submenu
        {&text_size_menu, &text_size_largest_item, "text_size_largest"},
        {&text_size_menu, &text_size_larger_item, "text_size_larger"},
        {&text_size_menu, &text_size_medium_item, "text_size_medium"},
        {&text_size_menu, &text_size_smaller_item, "text_size_smaller"},
        {&text_size_menu, &text_size_smallest_item, "text_size_smallest"},
        {&view_menu, &separator6, nullptr},
        {&view_menu, &hidden_files_item, "hidden_files"},
        {&favorites_menu, &edit_favorites_item, "edit_favorites"},
        {&favorites_menu, &separator7, nullptr},
        {&help_menu, &about_item, "about"},
    };
    for (const Entry& e : entries) {
        // The table holds plain MenuItem pointers, so the cast is what selects the bind overload
        // for check items. That branch does not test for a null command: a check item's row must
        // name one. Separators and text_size_item fall through both branches and are just
        // appended.
        if (auto* check = dynamic_cast<CheckMenuItem*>(e.item))
            commands.bind(e.command, *check);
        else if (e.command)
            commands.bind(e.command, *e.item);
        e.menu->append(*e.item);
    }

    const std::pair<Gtk::MenuItem*, Gtk::Menu*> bar[] = {
        {&file_menu_item, &file_menu}, {&edit_menu_item, &edit_menu},
        {&view_menu_item, &view_menu}, {&favorites_menu_item, &favorites_menu},
        {&help_menu_item, &help_menu},
    };
    caption(file_menu_item, "ファイル(&F)");
    caption(edit_menu_item, "編集(&E)");
    caption(view_menu_item, "表示(&V)");
    caption(favorites_menu_item, "お気に入りフォルダ(&A)");
    caption(help_menu_item, "ヘルプ(&H)");
    caption(text_size_item, "文字の大きさ(&X)");
    for (auto [item, menu] : bar) {
        item->set_submenu(*menu);
        append(*item);
    }
    // Attached separately because this menu hangs on an item of the view menu, not on the bar.
    text_size_item.set_submenu(text_size_menu);
    for (Gtk::Menu* menu :
         {&file_menu, &edit_menu, &view_menu, &text_size_menu, &favorites_menu, &help_menu}) {
        // The rule is applied at every opening, so it meets the items as they are then. The
        // pointer is captured by value because the loop variable is gone by the time the signal
        // fires.
        menu->signal_show().connect([menu] { apply_separator_rule(*menu); });
    }

    // Both bars are shown when the window is built, so their items start out checked.
    tool_bar_item.set_checked(true);
    status_bar_item.set_checked(true);
    for (Gtk::CheckMenuItem* font :
         {&text_size_largest_item, &text_size_larger_item, &text_size_medium_item,
          &text_size_smaller_item, &text_size_smallest_item}) {
        // Changes the drawing alone; GTK does not group check items, so choosing one does not
        // clear the other four.
        font->set_draw_as_radio(true);
        font->get_accessible()->set_role(Atk::ROLE_RADIO_MENU_ITEM);  // one of five, as drawn
    }
    // Comes last because menu items pass show_all on to their submenus: an item appended after
    // this would stay hidden until shown itself.
    show_all();
}

}  // namespace qm
