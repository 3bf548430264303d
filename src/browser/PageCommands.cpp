#include "browser/TextSize.h"
#include "mainwindow/MainWindow.h"

#include <array>
#include <optional>

namespace qm {

namespace {

// The engine carries the command out, with its own dialog where it has one; without a
// document, commands that need one do nothing.
void execute(Browser& browser, void (Browser::*command)(), bool needsDocument) {
    quietly([&] {
        if (needsDocument && !browser.has_document()) return;
        (browser.*command)();
    });
}

}  // namespace

void MainWindow::connect_page_commands() {
    file_menu.signal_show().connect(sigc::mem_fun(*this, &MainWindow::on_file_menu_show));
    edit_menu.signal_show().connect(sigc::mem_fun(*this, &MainWindow::on_edit_menu_show));
    text_size_menu.signal_show().connect(sigc::mem_fun(*this, &MainWindow::on_text_size_menu_show));

    const std::pair<Gtk::MenuItem*, void (MainWindow::*)()> commands[] = {
        {&save_as_item, &MainWindow::save_page_as},   {&page_setup_item, &MainWindow::page_setup},
        {&print_item, &MainWindow::print_page},     {&print_preview_item, &MainWindow::print_preview},
        {&properties_item, &MainWindow::show_page_properties}, {&cut_item, &MainWindow::cut},
        {&copy_item, &MainWindow::copy},     {&paste_item, &MainWindow::paste},
        {&select_all_item, &MainWindow::select_all},
    };
    for (auto [item, handler] : commands) {
        item->signal_activate().connect(sigc::mem_fun(*this, handler));
    }
    print_button.signal_clicked().connect(sigc::mem_fun(*this, &MainWindow::print_page));

    for (CheckMenuItem* font : {&text_size_smallest_item, &text_size_smaller_item, &text_size_medium_item, &text_size_larger_item, &text_size_largest_item}) {
        font->Click.connect([this, font] { on_text_size_item_activate(font); });
    }
}

void MainWindow::on_file_menu_show() {
    quietly([&] {
        bool present = browser->has_document();
        for (Gtk::MenuItem* item : {&save_as_item, &page_setup_item, &print_item, &properties_item}) {
            item->set_sensitive(present);
        }
    });
}

void MainWindow::save_page_as() {
    execute(*browser, &Browser::save_as, true);
}

void MainWindow::page_setup() {
    execute(*browser, &Browser::page_setup, false);
}

void MainWindow::print_page() {
    execute(*browser, &Browser::print, true);
}

void MainWindow::print_preview() {
    execute(*browser, &Browser::print_preview, true);
}

void MainWindow::show_page_properties() {
    execute(*browser, &Browser::show_properties, true);
}

void MainWindow::on_edit_menu_show() {
    // A failing query leaves every entry as it was.
    quietly([&] {
        bool present = browser->has_document();
        EditingState state = present ? browser->editing_state() : EditingState{};
        cut_item.set_sensitive(state.cut);
        copy_item.set_sensitive(state.copy);
        paste_item.set_sensitive(state.paste);
        select_all_item.set_sensitive(present);
    });
}

void MainWindow::cut() {
    execute(*browser, &Browser::cut, false);
}

void MainWindow::copy() {
    execute(*browser, &Browser::copy, false);
}

void MainWindow::paste() {
    execute(*browser, &Browser::paste, false);
}

void MainWindow::select_all() {
    execute(*browser, &Browser::select_all, false);
}

void MainWindow::on_text_size_menu_show() {
    std::optional<int> engineSize;
    quietly([&] {
        if (browser->has_document()) engineSize = browser->text_size();
    });
    int size = text_size_to_mark(engineSize);
    // Marked here, not by GTK: the group starts with no entry marked, which a radio group
    // cannot do.
    const std::array<CheckMenuItem*, 5> entries{&text_size_smallest_item, &text_size_smaller_item, &text_size_medium_item, &text_size_larger_item,
                                                 &text_size_largest_item};
    for (CheckMenuItem* entry : entries) entry->set_checked(entry == entries[size]);
}

void MainWindow::on_text_size_item_activate(Gtk::MenuItem* sender) {
    quietly([&] {
        if (!browser->has_document()) return;
        const std::array<Gtk::MenuItem*, 5> entries{&text_size_smallest_item, &text_size_smaller_item, &text_size_medium_item, &text_size_larger_item,
                                                    &text_size_largest_item};
        int size = kFallbackTextSize;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == sender) size = static_cast<int>(i);
        }
        browser->set_text_size(size);
    });
}

}  // namespace qm
