#pragma once
// The page commands of the File and Edit menus, the print button and the text-size submenu:
// what each asks of the engine, and the states of their entries, set from the engine as their
// menu opens (the window calls the menus' handlers).

#include "browser/Browser.h"
#include "widgets/Commands.h"

namespace qm {

class PageCommands : public sigc::trackable {
public:
    PageCommands(Commands& commands, Browser& browser);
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

    // One of the five sizes, 0 the smallest: a text-size entry. Without a document it does
    // nothing.
    void choose_text_size(int size);

    // The names of the text-size entries' commands, smallest first.
    static const char* const kTextSizeCommands[];

    void on_file_menu_show();
    void on_edit_menu_show();
    void on_text_size_menu_show();

private:
    bool on_page_scroll(GdkEventScroll* event);
    void run(void (Browser::*command)(), bool needs_document);

    Commands& commands_;
    Browser& browser_;
    double scroll_delta_ = 0;
};

}  // namespace qm
