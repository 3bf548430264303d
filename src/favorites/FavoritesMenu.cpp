#include "favorites/FavoritesStore.h"
#include "favorites/PathForm.h"
#include "mainwindow/Main.h"
#include "platform/DisplayText.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/MessageDialog.h"

namespace qm {

void TMainForm::ConnectFavorites() {
    mnSetPath.signal_activate().connect(sigc::mem_fun(*this, &TMainForm::btnPathClick));
}

void TMainForm::LoadFavoriteFolders(Gtk::Menu& menu) {
    const std::string path = SettingsFilePath();
    if (!FileExists(path)) return;
    const TIniFile ini(path);
    for (FavoriteEntry& entry : FFavoriteEntries) menu.remove(*entry.item);
    FFavoriteEntries.clear();
    for (const std::string& folder : ReadFavoriteFolders(ini)) {
        auto item = std::make_unique<Gtk::MenuItem>(DisplayText(folder), false);
        Gtk::MenuItem* sender = item.get();
        item->signal_activate().connect([this, sender] { FavoriteFolderClick(sender); });
        menu.append(*item);
        item->show();
        FFavoriteEntries.push_back({std::move(item), folder});
    }
}

void TMainForm::LoadFavoriteFolders(TPathForm& editor) {
    const std::string path = SettingsFilePath();
    if (!FileExists(path)) return;
    const TIniFile ini(path);
    editor.ClearFolders();
    for (const std::string& folder : ReadFavoriteFolders(ini)) editor.AppendFolder(folder);
}

void TMainForm::SaveFavoriteFolders() {
    TIniFile ini(SettingsFilePath());
    WriteFavoriteFolders(ini, PathForm->Folders());
    ini.UpdateFile();
}

void TMainForm::FavoriteFolderClick(Gtk::MenuItem* sender) {
    Quietly([&] {
        auto entry = std::find_if(FFavoriteEntries.begin(), FFavoriteEntries.end(),
                                  [&](const FavoriteEntry& e) { return e.item.get() == sender; });
        if (entry == FFavoriteEntries.end()) return;
        const std::string folder = entry->path;
        if (!DirectoryExists(folder)) {
            MessageDlg(this, "フォルダが見つかりません。", MsgKind::Error, MsgButtons::OK);
            return;
        }
        ShowFolderInTree(folder);
    });
}

void TMainForm::btnPathClick() {
    LoadFavoriteFolders(*PathForm);
    if (PathForm->ShowModal(*this) != Gtk::RESPONSE_OK) return;
    SaveFavoriteFolders();
    LoadFavoriteFolders(menuPathMenu);
}

}  // namespace qm
