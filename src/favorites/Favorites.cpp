/*
 * Turns the folder list in the settings file into menu entries, and runs the editor over that same
 * list. Editing fills the editor from the file, runs it modally and, on OK, writes the list back
 * and rebuilds the menu from the file. Choosing an entry emits its folder through folder_chosen_
 * once the folder is found to exist.
 */
#include "favorites/Favorites.h"

#include "base/Errors.h"
#include "base/FileSystem.h"
#include "base/Text.h"
#include "favorites/FavoritesEditor.h"
#include "favorites/FavoritesStore.h"
#include "ini/IniFile.h"
#include "widgets/MessageDialog.h"
#include "widgets/Modal.h"

namespace qm {

Favorites::Favorites(Gtk::Window& owner, Gtk::Menu& menu, std::string settings_path)
    : owner_(owner), menu_(menu), settings_path_(std::move(settings_path)) {}

void Favorites::load_menu() {
    if (!file_exists(settings_path_)) return;
    load_menu(IniFile(settings_path_));
}

void Favorites::load_menu(const IniFile& ini) {
    if (!ini.exists()) return;
    // Only the entries recorded here are taken out, so the menu's own stay. They leave the menu
    // before clear() destroys them.
    for (auto& entry : entries_) menu_.remove(*entry);
    entries_.clear();
    for (const std::string& folder : read_favorite_folders(ini)) {
        // The caption shows the stored bytes as text; the entry keeps the bytes themselves.
        auto entry = std::make_unique<Gtk::MenuItem>(display_text(folder), false);
        // The folder is captured by copy, since the handler outlives the loop's variable.
        entry->signal_activate().connect([this, folder] { on_favorite_entry_activate(folder); });
        menu_.append(*entry);
        entry->show();
        entries_.push_back(std::move(entry));
    }
}

void Favorites::edit() {
    FavoritesEditor* editor = editor_ ? editor_() : nullptr;
    if (!editor) return;
    if (file_exists(settings_path_)) {
        const IniFile ini(settings_path_);
        editor->clear_folders();
        for (const std::string& folder : read_favorite_folders(ini)) editor->append_folder(folder);
    }
    editor->set_start_folder(shown_folder_ ? shown_folder_() : std::string());
    if (run_modal(*editor, &owner_) != Gtk::RESPONSE_OK) return;
    // Saving comes first, because load_menu() reads the file again.
    save(editor->folders());
    load_menu();
}

void Favorites::save(const std::vector<std::string>& folders) {
    IniFile ini(settings_path_);
    write_favorite_folders(ini, folders);
    ini.update_file();
}

void Favorites::on_favorite_entry_activate(const std::string& folder) {
    quietly([&] {
        if (!directory_exists(folder)) {
            run_message_dialog(&owner_, "フォルダが見つかりません。", MessageKind::error,
                               MessageButtons::ok);
            return;
        }
        folder_chosen_.emit(folder);
    });
}

}  // namespace qm
