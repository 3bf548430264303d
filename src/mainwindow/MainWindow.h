#pragma once
// The main window lays out the controls and composes the parts that act on them: the folder
// panes, the browser pane, the page commands and the favourite folders. It owns the state they
// share (the folder shown, the last location the browser completed): a part announces what
// happened, and the window decides what the others do about it.

#include "base/Errors.h"
#include "browser/Browser.h"
#include "browser/BrowserPane.h"
#include "browser/PageCommands.h"
#include "favorites/Favorites.h"
#include "folders/views/FolderPanes.h"
#include "mainwindow/WindowPlacement.h"
#include "mainwindow/commands/MainMenu.h"
#include "mainwindow/commands/ToolBar.h"
#include "settings/Layout.h"
#include "widgets/Commands.h"
#include "widgets/HeldHeightBox.h"
#include "widgets/MenuRules.h"
#include "widgets/ShrinkableFixed.h"
#include "widgets/StatusBar.h"

#include <gtkmm.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class AboutDialog;
class FavoritesEditor;

// What the main window takes from the machine. The program uses default_environment(); tests
// give their own settings file, screen size, Documents folder and browser.
struct Environment {
    std::vector<std::string> args;  // the command line without the program name
    std::string settings_path;
    std::optional<Gdk::Rectangle> screen;  // the primary monitor when not given
    std::function<std::string()> documents_folder;
    std::function<std::unique_ptr<Browser>()> make_browser;
};

Environment default_environment(const std::vector<std::string>& args);

// Installs the application's error hook so that an error escaping any gtkmm handler reaches it.
void install_exception_hook();

// An application window, so that the application publishes the window's commands as its
// actions ("win.print") wherever the window is shown.
class MainWindow : public Gtk::ApplicationWindow {
public:
    explicit MainWindow(Environment environment);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // --- The window's own controls --------------------------------------------------------
    // Every command of the menu, the tool bar and the keys, by name.
    Commands& commands() { return commands_; }
    MainMenu& menu() { return menu_; }
    ToolBar& tool_bar() { return tool_bar_; }
    StatusBar status_bar;
    Gtk::Paned main_paned{Gtk::ORIENTATION_HORIZONTAL};  // sizes left_panel
    Gtk::Box left_panel{Gtk::ORIENTATION_VERTICAL};
    Gtk::Paned left_paned{Gtk::ORIENTATION_VERTICAL};  // sizes tree_panel
    HeldHeightBox tree_panel;
    Gtk::Box browser_panel{Gtk::ORIENTATION_VERTICAL};

    void on_left_panel_size_allocate();
    void on_tree_panel_size_allocate();
    void toggle_tool_bar();
    void toggle_status_bar();
    void toggle_hidden_files();
    void quit();
    void show_about();

    // Life cycle.
    void start_up();
    void shut_down();
    void on_application_error(std::exception_ptr error);
    std::string settings_file_path() const { return environment_.settings_path; }
    Gdk::Rectangle screen_size();
    WindowPlacement& placement() { return placement_; }
    // Dialogs made when first opened, so that none is built while the window starts.
    void set_about_dialog(std::function<AboutDialog*()> make) { about_dialog_ = std::move(make); }
    void set_favorites_editor(std::function<FavoritesEditor*()> make) {
        favorites_.set_editor(std::move(make));
    }

    // --- Layout ------------------------------------------------------------------------------
    // The layout as shown now, and as the settings file is given it at close.
    Layout current_layout();
    void apply_layout(const Layout& layout);
    // Writes the layout into the settings file; a failure is not reported.
    void save_layout();

    // --- browser pane ------------------------------------------------------------------------
    std::unique_ptr<Browser> browser;
    std::string last_completed_location_;
    BrowserPane& browser_pane() { return browser_pane_; }

    // --- The parts ---------------------------------------------------------------------------
    FolderPanes& folder_panes() { return folder_panes_; }
    Favorites& favorites() { return favorites_; }

private:
    // Each subsystem joins its handlers to the controls and the browser's events.
    void connect_browser_parts();
    void connect_parts();
    // A file or folder chosen in the list is shown in the browser pane.
    void on_folder_panes_item_chosen(const std::string& path);
    // Whether a point of the window lies on the file list.
    bool is_over_file_list(int x, int y);

    // Each command's caption, keys, tool tip, handler and state as built.
    std::vector<Command> command_table();
    void build_controls();
    void bind_keys();
    void apply_style();
    void designed_layout();
    int menu_and_bars_height() const;
    bool on_delete_event(GdkEventAny* event) override;
    bool on_focus(Gtk::DirectionType direction) override;
    bool on_window_key_press(GdkEventKey* event);

    Environment environment_;
    Gtk::Box root_box_{Gtk::ORIENTATION_VERTICAL};
    Commands commands_{command_table()};
    MainMenu menu_{commands_};
    ToolBar tool_bar_{commands_};
    // The browser's parts, made once the bars and the browser are, and gone before them.
    BrowserPane browser_pane_{tool_bar_.address_box, status_bar, commands_, *browser};
    PageCommands page_commands_{commands_, *browser};
    WindowPlacement placement_{*this};
    std::function<AboutDialog*()> about_dialog_;
    FolderPanes folder_panes_;
    Favorites favorites_{*this, menu_.favorites_menu, environment_.settings_path};
    bool closed_ = false;
    bool start_page_loading_ = false;
    std::vector<Glib::RefPtr<Gtk::GestureMultiPress>> button_gestures_;
};

}  // namespace qm
