#pragma once
// Every key of the settings file's layout sections, with its default and restore rule, in the
// order SaveSettings writes them. LoadSettings and SaveSettings both follow this table.

#include "platform/IniFile.h"

#include <array>
#include <string>

namespace qm {

enum class SettingKey { State, Height, Width, Top, Left, Tree, ListTop, ToolBar, StatusBar, Hidden, Last };

// What a restore rule may look at.
struct RestoreContext {
    int screenWidth = 0;
    int screenHeight = 0;
    int clientWidth = 0;     // the main window's client width as laid out
    int leftPaneHeight = 0;  // the height of the left pane as laid out
};

struct SettingDef {
    SettingKey key;
    const char* section;
    const char* name;
    int defaultValue;  // unused for the text key Last
    // Turns the value read into the value to apply.
    int (*restore)(int value, const RestoreContext& context);
};

extern const std::array<SettingDef, 11> kLayoutSettings;
const SettingDef& Setting(SettingKey key);

// Reads an integer key with the table's default and applies its restore rule.
int ReadRestored(const TIniFile& ini, SettingKey key, const RestoreContext& context);

inline constexpr const char* kFavoritesSection = "FavoritesFolders";

}  // namespace qm
