#pragma once
// Every key of the settings file's layout sections, with its default and restore rule, in the
// order write_layout writes them. read_layout and write_layout (Layout.h) both take each key's
// section and name from this table, so the file read and the file written cannot drift apart.

#include "ini/IniFile.h"

#include <array>
#include <string>

namespace qm {

enum class SettingKey {
    state,
    height,
    width,
    top,
    left,
    tree,
    list_top,
    tool_bar,
    status_bar,
    hidden,
    last
};

// What a restore rule may look at.
struct RestoreContext {
    int screen_width = 0;
    int screen_height = 0;
    int client_width = 0;      // the main window's client width as laid out
    int left_pane_height = 0;  // the height of the left pane as laid out
};

struct SettingDef {
    SettingKey key;
    const char* section;
    const char* name;
    int default_value;  // unused for the text key SettingKey::last
    // Turns the value read into the value to apply.
    int (*restore)(int value, const RestoreContext& context);
};

extern const std::array<SettingDef, 11> kLayoutSettings;
const SettingDef& setting(SettingKey key);

// Reads an integer key with the table's default and applies its restore rule.
int read_restored(const IniFile& ini, SettingKey key, const RestoreContext& context);

}  // namespace qm
