#include "mainwindow/Main.h"
#include "platform/IniFile.h"
#include "settings/SettingsTable.h"

namespace qm {

void TMainForm::SaveSettings() {
    const std::string path = SettingsFilePath();
    Quietly([&] {
        TIniFile ini(path);
        auto write = [&](SettingKey key, int value) {
            const SettingDef& def = Setting(key);
            ini.WriteInteger(def.section, def.name, value);
        };
        write(SettingKey::State, FPlacement.IsMaximized() ? 2 : 0);
        FPlacement.Restore();
        const TBounds bounds = FPlacement.NormalBounds();
        write(SettingKey::Height, bounds.height);
        write(SettingKey::Width, bounds.width);
        write(SettingKey::Top, bounds.top);
        write(SettingKey::Left, bounds.left);
        write(SettingKey::Tree, splMain.get_position());
        write(SettingKey::ListTop, splLeft.get_position());
        write(SettingKey::ToolBar, mnToolBar.Checked() ? 1 : 0);
        write(SettingKey::StatusBar, mnStatusBar.Checked() ? 1 : 0);
        write(SettingKey::Hidden, mnHidden.Checked() ? 1 : 0);
        // A line break cannot be stored in the file; such a folder is not remembered, and
        // the layout is saved all the same.
        std::string folder = TreePath();
        if (folder.find_first_of("\r\n") != std::string::npos) folder.clear();
        const SettingDef& last = Setting(SettingKey::Last);
        ini.WriteString(last.section, last.name, folder);
        ini.UpdateFile();
    });
}

}  // namespace qm
