/*
 * Takes the window from its start to its close. start_up sets up error reporting, applies the
 * stored layout, fills the favourites menu and opens the first folder; shut_down writes the layout
 * back. apply_layout and current_layout mirror each other, so a field added to one needs its match
 * in the other.
 */
#include "ini/IniFile.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/StartLocation.h"

namespace qm {

void install_exception_hook() {
    // Glib keeps each handler it is given, so a second window without this flag would have every
    // error reported twice.
    static bool installed = false;
    if (installed) return;
    installed = true;
    Glib::add_exception_handler([] { report_error(std::current_exception()); });
}

void MainWindow::start_up() {
    last_completed_location_.clear();
    install_exception_hook();
    set_application_error_handler(
        [this](std::exception_ptr error) { on_application_error(error); });
    quietly([&] {
        std::string remembered;
        // Read once for the layout and the favourites: the file may have grown large.
        const IniFile settings(settings_file_path());
        quietly([&] {
            const Gdk::Rectangle screen = screen_size();
            const Layout layout = read_layout(settings, {screen.get_width(), screen.get_height(),
                                                         menu_and_bars_height()});
            apply_layout(layout);
            remembered = layout.last_folder;
        });
        favorites_.load_menu(settings);
        StartLocation start = resolve_start_location(environment_.args, remembered,
                                                     environment_.documents_folder, home_folder());
        if (start.is_file) folder_panes_.list().set_sensitive(true);
        folder_panes_.open_location(start.path);
        // Set before the call, so that an event raised during the navigation already finds it set.
        start_page_loading_ = true;
        browser->navigate("about:blank");
    });
}

void MainWindow::shut_down() {
    if (closed_) return;
    // Set before saving, so that a second call, even one made during the save, does not write
    // again.
    closed_ = true;
    save_layout();
}

void MainWindow::apply_layout(const Layout& layout) {
    placement_.set_bounds(layout.bounds);
    main_paned.set_position(layout.tree_width);
    left_paned.set_position(layout.list_top);
    if (layout.maximized) placement_.maximize();
    // Only a stored value that differs from the starting state needs work. The item is set to the
    // opposite of the stored value, then the handler of a menu click is run, so a bar stored as
    // hidden is checked first and then toggled.
    if (!layout.tool_bar) {
        menu_.tool_bar_item.set_checked(true);
        toggle_tool_bar();
    }
    if (!layout.status_bar) {
        menu_.status_bar_item.set_checked(true);
        toggle_status_bar();
    }
    if (layout.hidden_files) {
        menu_.hidden_files_item.set_checked(false);
        toggle_hidden_files();
    }
}

Layout MainWindow::current_layout() {
    Layout layout;
    // Must be read before restore(), or a window closed while maximized would be stored as a
    // normal one.
    layout.maximized = placement_.is_maximized();
    // The normal bounds are the ones to keep, also for a window closed while maximized.
    placement_.restore();
    layout.bounds = placement_.normal_bounds();
    layout.tree_width = main_paned.get_position();
    layout.list_top = left_paned.get_position();
    layout.tool_bar = menu_.tool_bar_item.checked();
    layout.status_bar = menu_.status_bar_item.checked();
    layout.hidden_files = menu_.hidden_files_item.checked();
    layout.last_folder = folder_panes_.current_folder();
    return layout;
}

void MainWindow::save_layout() {
    quietly([&] { write_layout(settings_file_path(), current_layout()); });
}

}  // namespace qm
