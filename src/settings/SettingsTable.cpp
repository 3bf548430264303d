/*
 * Holds the table of settings and the rules that turn a stored number into a usable one.
 * read_restored finds the key's row, reads with its default and passes the result through its
 * rule. The tree and list_top rules depend on context measures that the caller must fill first.
 */
#include "settings/SettingsTable.h"

namespace qm {
namespace {

int unchanged(int value, const RestoreContext&) { return value; }
// Out of range means full height, not the nearest limit: on a 1080 screen both 5 and 2000 give
// 1080.
int height(int v, const RestoreContext& c) {
    return v < 10 || v > c.screen_height ? c.screen_height : v;
}
int width(int v, const RestoreContext& c) {
    return v < 30 || v > c.screen_width ? c.screen_width : v;
}
// Keeps 30 pixels reachable: at height 1080, 1050 stays and 1051 becomes 0.
int top(int v, const RestoreContext& c) { return v < 0 || v > c.screen_height - 30 ? 0 : v; }
int left(int v, const RestoreContext& c) { return v < 0 || v > c.screen_width - 30 ? 0 : v; }
int tree(int v, const RestoreContext& c) {
    return v < 30 || v >= c.client_width ? c.client_width / 4 : v;
}
int list_top(int v, const RestoreContext& c) {
    return v < 30 || v >= c.left_pane_height - 10 ? c.left_pane_height / 3 : v;
}

}  // namespace

// Rows must follow the order of SettingKey, since setting() indexes by the enumerator's value.
const std::array<SettingDef, 11> kLayoutSettings{{
    {SettingKey::state, "Window", "State", 0, unchanged},
    {SettingKey::height, "Window", "Height", 480, height},
    {SettingKey::width, "Window", "Width", 640, width},
    {SettingKey::top, "Window", "Top", 0, top},
    {SettingKey::left, "Window", "Left", 0, left},
    {SettingKey::tree, "Window", "Tree", 193, tree},
    {SettingKey::list_top, "Window", "ListTop", 141, list_top},
    {SettingKey::tool_bar, "View", "ToolBar", 1, unchanged},
    {SettingKey::status_bar, "View", "StatusBar", 1, unchanged},
    {SettingKey::hidden, "View", "Hidden", 0, unchanged},
    {SettingKey::last, "Path", "Last", 0, unchanged},
}};

const SettingDef& setting(SettingKey key) { return kLayoutSettings[static_cast<std::size_t>(key)]; }

int read_restored(const IniFile& ini, SettingKey key, const RestoreContext& context) {
    const SettingDef& def = setting(key);
    return def.restore(ini.read_integer(def.section, def.name, def.default_value), context);
}

}  // namespace qm
