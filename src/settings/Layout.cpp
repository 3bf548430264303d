/*
 * Restores the window layout from an INI file and writes it back, both under the section and key
 * names of the settings table. With no file, the designed size is centred on the screen. Otherwise
 * the values are read in a fixed order, since some are restored against sizes that were read
 * before them.
 */
#include "settings/Layout.h"

#include "base/FileSystem.h"
#include "ini/IniFile.h"
#include "settings/SettingsTable.h"

#include <algorithm>

namespace qm {
namespace {

constexpr int kDesignedWidth = 800;
constexpr int kDesignedHeight = 600;

}  // namespace

Layout read_layout(const std::string& path, const LayoutLimits& limits) {
    return read_layout(IniFile(path), limits);
}

Layout read_layout(const IniFile& ini, const LayoutLimits& limits) {
    Layout layout;
    RestoreContext context{limits.screen_width, limits.screen_height};
    if (!ini.exists()) {
        // A 1920x1080 screen gives 800x600 at (560, 240); a 640x480 screen gives 640x480 at (0,
        // 0).
        const int width = std::min(kDesignedWidth, context.screen_width);
        const int height = std::min(kDesignedHeight, context.screen_height);
        layout.bounds = {(context.screen_width - width) / 2, (context.screen_height - height) / 2,
                         width, height};
        return layout;
    }
    // Holds `context` by reference, so each read sees the fields filled in up to then.
    auto value = [&](SettingKey key) { return read_restored(ini, key, context); };
    layout.bounds.height = value(SettingKey::height);
    layout.bounds.width = value(SettingKey::width);
    layout.bounds.top = value(SettingKey::top);
    layout.bounds.left = value(SettingKey::left);
    // Must be set before the tree width is read.
    context.client_width = layout.bounds.width;
    layout.tree_width = value(SettingKey::tree);
    // The left pane's height for the restored size, tool bar and status bar still shown.
    context.left_pane_height = layout.bounds.height - limits.menu_and_bars_height;
    // With a height of 600 and bars taking 80, this is read against 520.
    layout.list_top = value(SettingKey::list_top);
    layout.maximized = value(SettingKey::state) == 2;
    layout.tool_bar = value(SettingKey::tool_bar) != 0;
    layout.status_bar = value(SettingKey::status_bar) != 0;
    // Only exactly 1 turns this on, whereas any nonzero value shows the bars.
    layout.hidden_files = value(SettingKey::hidden) == 1;
    const SettingDef& last = setting(SettingKey::last);
    std::string folder = ini.read_string(last.section, last.name, "");
    // A folder that has since gone leaves the default in place.
    if (directory_exists(folder)) layout.last_folder = folder;
    return layout;
}

void write_layout(const std::string& path, const Layout& layout) {
    IniFile ini(path);
    auto write = [&](SettingKey key, int value) {
        const SettingDef& def = setting(key);
        ini.write_integer(def.section, def.name, value);
    };
    write(SettingKey::state, layout.maximized ? 2 : 0);
    write(SettingKey::height, layout.bounds.height);
    write(SettingKey::width, layout.bounds.width);
    write(SettingKey::top, layout.bounds.top);
    write(SettingKey::left, layout.bounds.left);
    write(SettingKey::tree, layout.tree_width);
    write(SettingKey::list_top, layout.list_top);
    write(SettingKey::tool_bar, layout.tool_bar ? 1 : 0);
    write(SettingKey::status_bar, layout.status_bar ? 1 : 0);
    write(SettingKey::hidden, layout.hidden_files ? 1 : 0);
    std::string folder = layout.last_folder;
    // A folder name may hold a line break, which would split the entry in a line-based file, so an
    // empty one is stored instead.
    if (folder.find_first_of("\r\n") != std::string::npos) folder.clear();
    const SettingDef& last = setting(SettingKey::last);
    ini.write_string(last.section, last.name, folder);
    ini.update_file();
}

}  // namespace qm
