/*
 * Lets the main window carry the favourite folders between the settings file, its menu and the
 * editor. The file is the common source: both load functions read it, and an accepted edit is
 * saved before the menu is loaded again. Menu entries are kept with their paths, so an activated
 * item can be traced to its folder.
 */
#include "favorites/FavoritesStore.h"
#include "favorites/FavoritesEditor.h"
#include "mainwindow/MainWindow.h"
#include "base/Text.h"
#include "base/FileSystem.h"
#include "ini/IniFile.h"
#include "widgets/MessageDialog.h"

namespace qm {

void MainWindow::connect_favorites() {
    edit_favorites_item.signal_activate().connect(sigc::mem_fun(*this, &MainWindow::edit_favorites));
}

void MainWindow::load_favorite_folders(Gtk::Menu& menu) {
    const std::string path = settings_file_path();
    // Without a file the present entries stay.
    if (!file_exists(path)) return;
    const IniFile ini(path);
    for (FavoriteEntry& entry : favorite_entries_) menu.remove(*entry.item);
    favorite_entries_.clear();
    for (const std::string& folder : read_favorite_folders(ini)) {
        auto item = std::make_unique<Gtk::MenuItem>(display_text(folder), false);
        Gtk::MenuItem* sender = item.get();
        // Moving the unique_ptr into the list below does not move the widget, so this pointer
        // identifies the entry for as long as it exists.
        item->signal_activate().connect([this, sender] { on_favorite_item_activate(sender); });
        menu.append(*item);
        item->show();
        favorite_entries_.push_back({std::move(item), folder});
    }
}

void MainWindow::load_favorite_folders(FavoritesEditor& editor) {
    const std::string path = settings_file_path();
    if (!file_exists(path)) return;
    const IniFile ini(path);
    editor.clear_folders();
    for (const std::string& folder : read_favorite_folders(ini)) editor.append_folder(folder);
}

void MainWindow::save_favorite_folders() {
    IniFile ini(settings_file_path());
    write_favorite_folders(ini, favorites_editor_->Folders());
    ini.update_file();
}

void MainWindow::on_favorite_item_activate(Gtk::MenuItem* sender) {
    quietly([&] {
        auto entry = std::find_if(favorite_entries_.begin(), favorite_entries_.end(),
                                  [&](const FavoriteEntry& e) { return e.item.get() == sender; });
        if (entry == favorite_entries_.end()) return;
        // A copy stays valid even if the entries are rebuilt while the message box is open.
        const std::string folder = entry->path;
        if (!directory_exists(folder)) {
            message_dlg(this, "フォルダが見つかりません。", MsgKind::Error, MsgButtons::OK);
            return;
        }
        show_folder_in_tree(folder);
    });
}

void MainWindow::edit_favorites() {
    load_favorite_folders(*favorites_editor_);
    if (favorites_editor_->show_modal(*this) != Gtk::RESPONSE_OK) return;
    // Saving must come first, because the menu is rebuilt from the file and not from the editor.
    save_favorite_folders();
    load_favorite_folders(favorites_menu);
}

}  // namespace qm
