#include "settings/SettingsTable.h"

namespace qm {
namespace {

int Unchanged(int value, const RestoreContext&) { return value; }
int Height(int v, const RestoreContext& c) { return v < 10 || v > c.screenHeight ? c.screenHeight : v; }
int Width(int v, const RestoreContext& c) { return v < 30 || v > c.screenWidth ? c.screenWidth : v; }
int Top(int v, const RestoreContext& c) { return v < 0 || v > c.screenHeight - 30 ? 0 : v; }
int Left(int v, const RestoreContext& c) { return v < 0 || v > c.screenWidth - 30 ? 0 : v; }
int Tree(int v, const RestoreContext& c) { return v < 30 || v >= c.clientWidth ? c.clientWidth / 4 : v; }
int ListTop(int v, const RestoreContext& c) {
    return v < 30 || v >= c.leftPaneHeight - 10 ? c.leftPaneHeight / 3 : v;
}

}  // namespace

const std::array<SettingDef, 11> kLayoutSettings{{
    {SettingKey::State, "Window", "State", 0, Unchanged},
    {SettingKey::Height, "Window", "Height", 480, Height},
    {SettingKey::Width, "Window", "Width", 640, Width},
    {SettingKey::Top, "Window", "Top", 0, Top},
    {SettingKey::Left, "Window", "Left", 0, Left},
    {SettingKey::Tree, "Window", "Tree", 193, Tree},
    {SettingKey::ListTop, "Window", "ListTop", 141, ListTop},
    {SettingKey::ToolBar, "View", "ToolBar", 1, Unchanged},
    {SettingKey::StatusBar, "View", "StatusBar", 1, Unchanged},
    {SettingKey::Hidden, "View", "Hidden", 0, Unchanged},
    {SettingKey::Last, "Path", "Last", 0, Unchanged},
}};

const SettingDef& Setting(SettingKey key) {
    return kLayoutSettings[static_cast<std::size_t>(key)];
}

int ReadRestored(const TIniFile& ini, SettingKey key, const RestoreContext& context) {
    const SettingDef& def = Setting(key);
    return def.restore(ini.ReadInteger(def.section, def.name, def.defaultValue), context);
}

}  // namespace qm
