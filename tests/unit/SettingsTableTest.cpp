#include "settings/SettingsTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using qm::SettingKey;

namespace {

struct RestoreCase {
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
    const qm::SettingDef& def = qm::Setting(c.key);
    std::string content = std::string("[") + def.section + "]\r\n";
    if (c.stored) content += std::string(def.name) + "=" + c.stored + "\r\n";
    qmtest::WriteFile(dir / "Quillmere.ini", content);
    qm::TIniFile ini(dir / "Quillmere.ini");
    EXPECT_EQ(qm::ReadRestored(ini, c.key, {1024, 768, 1000, 500}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Window, RestoreRuleTest,
    ::testing::Values(
        RestoreCase{"HeightMissing", SettingKey::Height, nullptr, 480},
        RestoreCase{"Height9", SettingKey::Height, "9", 768},
        RestoreCase{"Height10", SettingKey::Height, "10", 10},
        RestoreCase{"HeightScreen", SettingKey::Height, "768", 768},
        RestoreCase{"HeightAboveScreen", SettingKey::Height, "769", 768},
        RestoreCase{"HeightMinus5", SettingKey::Height, "-5", 768},
        RestoreCase{"HeightAbc", SettingKey::Height, "abc", 480},
        RestoreCase{"Height12px", SettingKey::Height, "12px", 480},
        RestoreCase{"HeightEmpty", SettingKey::Height, "", 480},
        RestoreCase{"HeightHex", SettingKey::Height, "0x1E0", 480},
        RestoreCase{"HeightDollar", SettingKey::Height, "$1e0", 480},
        RestoreCase{"HeightPlus", SettingKey::Height, "+480", 480},
        RestoreCase{"WidthMissing", SettingKey::Width, nullptr, 640},
        RestoreCase{"Width29", SettingKey::Width, "29", 1024},
        RestoreCase{"Width30", SettingKey::Width, "30", 30},
        RestoreCase{"WidthAboveScreen", SettingKey::Width, "1025", 1024},
        RestoreCase{"Top738", SettingKey::Top, "738", 738},
        RestoreCase{"Top739", SettingKey::Top, "739", 0},
        RestoreCase{"TopNegative", SettingKey::Top, "-20", 0},
        RestoreCase{"Left994", SettingKey::Left, "994", 994},
        RestoreCase{"Left995", SettingKey::Left, "995", 0},
        RestoreCase{"LeftNegative", SettingKey::Left, "-1", 0},
        RestoreCase{"TreeMissing", SettingKey::Tree, nullptr, 193},
        RestoreCase{"Tree29", SettingKey::Tree, "29", 250},
        RestoreCase{"Tree30", SettingKey::Tree, "30", 30},
        RestoreCase{"TreeClientWidth", SettingKey::Tree, "1000", 250},
        RestoreCase{"TreeBelowClientWidth", SettingKey::Tree, "999", 999},
        RestoreCase{"ListTopMissing", SettingKey::ListTop, nullptr, 141},
        RestoreCase{"ListTopPaneMinus10", SettingKey::ListTop, "490", 166},
        RestoreCase{"ListTopPaneMinus11", SettingKey::ListTop, "489", 489},
        RestoreCase{"ListTop29", SettingKey::ListTop, "29", 166},
        RestoreCase{"StateMissing", SettingKey::State, nullptr, 0},
        RestoreCase{"ToolBarMissing", SettingKey::ToolBar, nullptr, 1},
        RestoreCase{"StatusBarMissing", SettingKey::StatusBar, nullptr, 1},
        RestoreCase{"HiddenMissing", SettingKey::Hidden, nullptr, 0}),
    [](const ::testing::TestParamInfo<RestoreCase>& p) { return p.param.name; });

TEST(SettingsTable, ListsTheKeysInTheOrderTheyAreWritten) {
    std::vector<std::string> names;
    for (const qm::SettingDef& def : qm::kLayoutSettings) {
        names.push_back(std::string(def.section) + "/" + def.name);
        EXPECT_EQ(&qm::Setting(def.key), &def);
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Window/State", "Window/Height", "Window/Width", "Window/Top",
                         "Window/Left", "Window/Tree", "Window/ListTop", "View/ToolBar",
                         "View/StatusBar", "View/Hidden", "Path/Last"}));
}

}  // namespace
