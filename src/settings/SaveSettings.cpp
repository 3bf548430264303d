/*
 * Writes the main window's current layout under the table keys that load_settings reads. The order
 * matters at both ends: the maximized state is taken before the window is restored, and
 * update_file comes after the last key.
 */
#include "mainwindow/MainWindow.h"
#include "ini/IniFile.h"
#include "settings/SettingsTable.h"

namespace qm {

void MainWindow::save_settings() {
    const std::string path = settings_file_path();
    quietly([&] {
        IniFile ini(path);
        auto write = [&](SettingKey key, int value) {
            const SettingDef& def = setting(key);
            ini.write_integer(def.section, def.name, value);
        };
        // Has to precede restore(), which ends the state being recorded. load_settings maximizes
        // on exactly 2.
        write(SettingKey::State, placement_.is_maximized() ? 2 : 0);
        placement_.restore();
        const Bounds bounds = placement_.normal_bounds();
        write(SettingKey::height, bounds.height);
        write(SettingKey::width, bounds.width);
        write(SettingKey::top, bounds.top);
        write(SettingKey::left, bounds.left);
        write(SettingKey::tree, main_paned.get_position());
        write(SettingKey::list_top, left_paned.get_position());
        write(SettingKey::ToolBar, tool_bar_item.checked() ? 1 : 0);
        write(SettingKey::status_bar, status_bar_item.checked() ? 1 : 0);
        write(SettingKey::Hidden, hidden_files_item.checked() ? 1 : 0);
        // A line break cannot be stored in the file; such a folder is not remembered, and
        // the layout is saved all the same.
        std::string folder = tree_folder();
        if (folder.find_first_of("\r\n") != std::string::npos) folder.clear();
        const SettingDef& last = setting(SettingKey::Last);
        // Written even when empty, so that a folder stored by an earlier save does not stay behind
        // as the remembered one.
        ini.write_string(last.section, last.name, folder);
        ini.update_file();
    });
}

}  // namespace qm
