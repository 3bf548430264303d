#pragma once
// The page commands of the File and Edit menus, the print button and the text-size submenu:
// each menu's entries set from the engine as the menu opens, and each command handed to it.
// The window owns and lays out the widgets; this part acts on them.

#include "browser/Browser.h"
#include "widgets/MenuRules.h"

#include <gtkmm/button.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>

#include <array>

namespace qm {

// The widgets the page commands act on.
struct PageCommandsWidgets {
    Gtk::Menu& file_menu;
    Gtk::MenuItem& save_as_item;
    Gtk::MenuItem& page_setup_item;
    Gtk::MenuItem& print_item;
    Gtk::MenuItem& print_preview_item;
    Gtk::MenuItem& properties_item;
    Gtk::Button& print_button;
    Gtk::Menu& edit_menu;
    Gtk::MenuItem& cut_item;
    Gtk::MenuItem& copy_item;
    Gtk::MenuItem& paste_item;
    Gtk::MenuItem& select_all_item;
    Gtk::Menu& text_size_menu;
    // Smallest first: an entry's place is the size it stands for.
    std::array<CheckMenuItem*, 5> text_size_items;
};

class PageCommands : public sigc::trackable {
public:
    PageCommands(const PageCommandsWidgets& widgets, Browser& browser);
    PageCommands(const PageCommands&) = delete;
    PageCommands& operator=(const PageCommands&) = delete;

    // Without a document, the commands that need one do nothing; page setup and the clipboard
    // commands always go to the engine. A failing engine call ends a command quietly.
    void save_as();
    void page_setup();
    void print();
    void print_preview();
    void show_properties();
    void cut();
    void copy();
    void paste();
    void select_all();

    // One of the five sizes up (+1) or down (-1), and back to the page's own size: the keys and
    // Ctrl with the wheel. Without a document they do nothing.
    void step_text_size(int step);
    void reset_text_size();

    // Sends the size of the chosen text-size entry; any other sender sends the fallback size.
    void on_text_size_item_activate(Gtk::MenuItem* sender);

private:
    void on_file_menu_show();
    void on_edit_menu_show();
    void on_text_size_menu_show();
    bool on_page_scroll(GdkEventScroll* event);
    void run(void (Browser::*command)(), bool needsDocument);

    PageCommandsWidgets widgets_;
    Browser& browser_;
    double scroll_delta_ = 0;
};

}  // namespace qm
