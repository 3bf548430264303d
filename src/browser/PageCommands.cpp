#include "browser/TextSize.h"
#include "mainwindow/MainWindow.h"

#include <array>
#include <type_traits>

namespace qm {

static_assert(std::is_same_v<OleVariant, std::variant<std::monostate, int, std::string>>,
              "VariantToInteger takes the engine's variant");

namespace {

// The engine carries the command out, with its own dialog when prompted; without a document,
// commands that need one do nothing.
void execute(Browser& browser, int cmd, int option, bool needsDocument) {
    quietly([&] {
        if (needsDocument && !browser.has_document()) return;
        browser.exec_wb(cmd, option, nullptr, nullptr);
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
    execute(*browser, OLECMDID_SAVEAS, OLECMDEXECOPT_PROMPTUSER, true);
}

void MainWindow::page_setup() {
    execute(*browser, OLECMDID_PAGESETUP, OLECMDEXECOPT_PROMPTUSER, false);
}

void MainWindow::print_page() {
    execute(*browser, OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER, true);
}

void MainWindow::print_preview() {
    execute(*browser, OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_PROMPTUSER, true);
}

void MainWindow::show_page_properties() {
    execute(*browser, OLECMDID_PROPERTIES, OLECMDEXECOPT_PROMPTUSER, true);
}

void MainWindow::on_edit_menu_show() {
    quietly([&] {
        const std::pair<Gtk::MenuItem*, int> entries[] = {
            {&cut_item, OLECMDID_CUT},
            {&copy_item, OLECMDID_COPY},
            {&paste_item, OLECMDID_PASTE},
            {&select_all_item, OLECMDID_SELECTALL},
        };
        bool present = browser->has_document();
        for (auto [item, cmd] : entries) {
            item->set_sensitive(present && (browser->query_status_wb(cmd) & OLECMDF_ENABLED) != 0);
        }
    });
}

void MainWindow::cut() {
    execute(*browser, OLECMDID_CUT, OLECMDEXECOPT_DONTPROMPTUSER, false);
}

void MainWindow::copy() {
    execute(*browser, OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER, false);
}

void MainWindow::paste() {
    execute(*browser, OLECMDID_PASTE, OLECMDEXECOPT_DONTPROMPTUSER, false);
}

void MainWindow::select_all() {
    execute(*browser, OLECMDID_SELECTALL, OLECMDEXECOPT_DONTPROMPTUSER, false);
}

void MainWindow::on_text_size_menu_show() {
    int size = kFallbackTextSize;
    quietly([&] {
        if (!browser->has_document()) return;
        OleVariant ask, answer;
        browser->exec_wb(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &ask, &answer);
        size = variant_to_integer(answer).value_or(kFallbackTextSize);
    });
    // Marked here, not by GTK: the group starts with no entry marked, which a radio group
    // cannot do.
    const std::array<CheckMenuItem*, 5> entries{&text_size_smallest_item, &text_size_smaller_item, &text_size_medium_item, &text_size_larger_item,
                                                 &text_size_largest_item};
    CheckMenuItem* marked =
        size >= 0 && size < static_cast<int>(entries.size()) ? entries[size]
                                                              : entries[kFallbackTextSize];
    for (CheckMenuItem* entry : entries) entry->set_checked(entry == marked);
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
        OleVariant in(size), out;
        browser->exec_wb(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &in, &out);
    });
}

}  // namespace qm
