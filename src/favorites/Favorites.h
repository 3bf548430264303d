#pragma once
// The favourite folders: their entries in the favourites menu, and their editor. Choosing an
// entry asks for its folder to be shown; the window decides how.

#include <functional>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {

class FavoritesEditor;
class IniFile;

class Favorites {
public:
    // `menu` receives one entry per folder after its own entries.
    Favorites(Gtk::Window& owner, Gtk::Menu& menu, std::string settings_path);
    Favorites(const Favorites&) = delete;
    Favorites& operator=(const Favorites&) = delete;

    // The editor window, made by whoever makes the main window.
    void set_editor(std::function<FavoritesEditor*()> make) { editor_ = std::move(make); }

    // The folder the window shows, where the editor's folder picker starts.
    void set_shown_folder(std::function<std::string()> shown) { shown_folder_ = std::move(shown); }

    // Rebuilds the menu's entries from the settings file, or from its content read already.
    void load_menu();
    void load_menu(const IniFile& settings);
    // Lets the person edit the folders; OK saves them and rebuilds the menu.
    void edit();
    // Replaces the folders kept in the settings file and commits it.
    void save(const std::vector<std::string>& folders);

    sigc::signal<void(const std::string&)> signal_folder_chosen() { return folder_chosen_; }

private:
    void on_favorite_entry_activate(const std::string& folder);

    Gtk::Window& owner_;
    Gtk::Menu& menu_;
    std::string settings_path_;
    std::function<FavoritesEditor*()> editor_;
    std::function<std::string()> shown_folder_;
    std::vector<std::unique_ptr<Gtk::MenuItem>> entries_;
    sigc::signal<void(const std::string&)> folder_chosen_;
};

}  // namespace qm
