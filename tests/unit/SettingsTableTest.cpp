/*
 * Checks how stored layout settings come back from an ini file and how the settings table is
 * ordered. Rows of key, stored text and expected number drive one parameterised test, which writes
 * a small ini file, opens it with IniFile and compares what read_restored returns for a fixed
 * screen and window. A separate test walks kLayoutSettings itself, checking lookup by key and the
 * order of sections and names.
 */
#include "settings/SettingsTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using qm::SettingKey;

namespace {

struct RestoreCase {
    // Becomes the last part of the test's name in gtest, so it must be unique in the table and
    // hold nothing but ASCII letters, digits and underscores.
    const char* name;
    SettingKey key;
    const char* stored;  // nullptr: the key is missing
    int expected;
};

class RestoreRuleTest : public ::testing::TestWithParam<RestoreCase> {};

// A 1024×768 screen, a client 1000 wide, a left pane 500 high.
TEST_P(RestoreRuleTest, ClampsTheValueRead) {
    const RestoreCase& c = GetParam();
    qmtest::TempDir dir;
    // Section and name come from the table, so renaming a setting needs no change in this test.
    const qm::SettingDef& def = qm::setting(c.key);
    std::string content = std::string("[") + def.section + "]\r\n";
    // A null leaves the line out, while an empty string writes the name with nothing after the
    // equals sign; the Height rows expect 480 for both.
    if (c.stored) content += std::string(def.name) + "=" + c.stored + "\r\n";
    qmtest::write_file(dir / "Quillmere.ini", content);
    qm::IniFile ini(dir / "Quillmere.ini");
    EXPECT_EQ(qm::read_restored(ini, c.key, {1024, 768, 1000, 500}), c.expected);
}

// A missing key or text that is no number gives the setting's default; a number out of range gives
// a different fallback. Height accepts 10 to 768 and width 30 to 1024, else the full screen size.
// Top ends at 768 - 30 = 738 and left at 1024 - 30 = 994, else 0. Tree accepts 30 to 999, else a
// quarter of the client, 1000 / 4 = 250. ListTop must stay below 500 - 10 = 490, else a third of
// the pane, 500 / 3 = 166.
INSTANTIATE_TEST_SUITE_P(
    Window, RestoreRuleTest,
    ::testing::Values(RestoreCase{"HeightMissing", SettingKey::height, nullptr, 480},
                      RestoreCase{"Height9", SettingKey::height, "9", 768},
                      RestoreCase{"Height10", SettingKey::height, "10", 10},
                      RestoreCase{"HeightScreen", SettingKey::height, "768", 768},
                      RestoreCase{"HeightAboveScreen", SettingKey::height, "769", 768},
                      RestoreCase{"HeightMinus5", SettingKey::height, "-5", 768},
                      RestoreCase{"HeightAbc", SettingKey::height, "abc", 480},
                      RestoreCase{"Height12px", SettingKey::height, "12px", 480},
                      RestoreCase{"HeightEmpty", SettingKey::height, "", 480},
                      RestoreCase{"HeightHex", SettingKey::height, "0x1E0", 480},
                      RestoreCase{"HeightDollar", SettingKey::height, "$1e0", 480},
                      RestoreCase{"HeightPlus", SettingKey::height, "+480", 480},
                      RestoreCase{"WidthMissing", SettingKey::width, nullptr, 640},
                      RestoreCase{"Width29", SettingKey::width, "29", 1024},
                      RestoreCase{"Width30", SettingKey::width, "30", 30},
                      RestoreCase{"WidthAboveScreen", SettingKey::width, "1025", 1024},
                      RestoreCase{"Top738", SettingKey::top, "738", 738},
                      RestoreCase{"Top739", SettingKey::top, "739", 0},
                      RestoreCase{"TopNegative", SettingKey::top, "-20", 0},
                      RestoreCase{"Left994", SettingKey::left, "994", 994},
                      RestoreCase{"Left995", SettingKey::left, "995", 0},
                      RestoreCase{"LeftNegative", SettingKey::left, "-1", 0},
                      RestoreCase{"TreeMissing", SettingKey::tree, nullptr, 193},
                      RestoreCase{"Tree29", SettingKey::tree, "29", 250},
                      RestoreCase{"Tree30", SettingKey::tree, "30", 30},
                      RestoreCase{"TreeClientWidth", SettingKey::tree, "1000", 250},
                      RestoreCase{"TreeBelowClientWidth", SettingKey::tree, "999", 999},
                      RestoreCase{"ListTopMissing", SettingKey::list_top, nullptr, 141},
                      RestoreCase{"ListTopPaneMinus10", SettingKey::list_top, "490", 166},
                      RestoreCase{"ListTopPaneMinus11", SettingKey::list_top, "489", 489},
                      RestoreCase{"ListTop29", SettingKey::list_top, "29", 166},
                      RestoreCase{"StateMissing", SettingKey::state, nullptr, 0},
                      RestoreCase{"ToolBarMissing", SettingKey::tool_bar, nullptr, 1},
                      RestoreCase{"StatusBarMissing", SettingKey::status_bar, nullptr, 1},
                      RestoreCase{"HiddenMissing", SettingKey::hidden, nullptr, 0}),
    [](const ::testing::TestParamInfo<RestoreCase>& p) { return p.param.name; });

TEST(SettingsTable, ListsTheKeysInTheOrderTheyAreWritten) {
    std::vector<std::string> names;
    for (const qm::SettingDef& def : qm::kLayoutSettings) {
        names.push_back(std::string(def.section) + "/" + def.name);
        // Comparing addresses proves that setting returns the table's own entry and not a copy. It
        // also catches a key used twice, since one lookup can return just one of the two entries.
        EXPECT_EQ(&qm::setting(def.key), &def);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Window/State", "Window/Height", "Window/Width",
                                               "Window/Top", "Window/Left", "Window/Tree",
                                               "Window/ListTop", "View/ToolBar", "View/StatusBar",
                                               "View/Hidden", "Path/Last"}));
}

}  // namespace
