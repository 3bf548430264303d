#include "MainFormFixture.h"

#include "platform/IniFile.h"

#include <filesystem>

using namespace qmtest;

namespace {

class Settings : public MainFormTest {
protected:
    void Store(const std::string& content) { WriteFile(SettingsPath(), content); }
    FormOptions Screen(int width, int height) {
        FormOptions options;
        options.screen = Gdk::Rectangle(0, 0, width, height);
        return options;
    }
};

TEST_F(Settings, WithoutAFileTheDesignedWindowIsCentredAndClipped) {
    struct Case {
        int screenWidth, screenHeight;
        qm::TBounds bounds;
    } cases[] = {
        {1024, 768, {112, 84, 800, 600}},
        {800, 600, {0, 0, 800, 600}},
        {640, 480, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        qm::TMainForm& f = Make(Screen(c.screenWidth, c.screenHeight));
        EXPECT_EQ(f.Placement().NormalBounds(), c.bounds) << c.screenWidth;
        EXPECT_EQ(f.splMain.get_position(), 193);
        EXPECT_EQ(f.splLeft.get_position(), 141);
        EXPECT_FALSE(f.Placement().IsMaximized());
    }
}

TEST_F(Settings, AFileHoldingOnlyFavouritesGivesTheTablesDefaults) {
    Store("[FavoritesFolders]\r\n1=/tmp\r\n");
    qm::TMainForm& f = Make(Screen(1024, 768));
    EXPECT_EQ(f.Placement().NormalBounds(), (qm::TBounds{0, 0, 640, 480}));
    EXPECT_EQ(f.splMain.get_position(), 193);
    EXPECT_EQ(f.splLeft.get_position(), 141);
    EXPECT_TRUE(f.mnToolBar.Checked());
    EXPECT_TRUE(f.mnStatusBar.Checked());
    EXPECT_FALSE(f.mnHidden.Checked());
}

TEST_F(Settings, PaneSizesAreClampedAgainstTheRestoredWindow) {
    Store("[Window]\r\nHeight=600\r\nWidth=400\r\nTree=400\r\nListTop=9999\r\n");
    qm::TMainForm& f = Make(Screen(1024, 768));
    EXPECT_EQ(f.splMain.get_position(), 100) << "a quarter of the client width";
    int minimum = 0, menu = 0, top = 0, status = 0;
    f.menuMain.get_preferred_height(minimum, menu);
    f.pnlTop.get_preferred_height(minimum, top);
    f.StatusBar.get_preferred_height(minimum, status);
    EXPECT_EQ(f.splLeft.get_position(), (600 - menu - top - status) / 3);
}

TEST_F(Settings, ViewFlagsActOnlyOnTheirOneValue) {
    struct Case {
        const char* values;
        bool toolBar, statusBar, hidden, maximized;
    } cases[] = {
        {"State=2\r\n[View]\r\nToolBar=0\r\nStatusBar=0\r\nHidden=1", false, false, true, true},
        {"State=1\r\n[View]\r\nToolBar=2\r\nStatusBar=-1\r\nHidden=2", true, true, false, false},
        {"State=3\r\n[View]\r\nToolBar=abc\r\nHidden=0", true, true, false, false},
    };
    for (const Case& c : cases) {
        Store(std::string("[Window]\r\n") + c.values + "\r\n");
        qm::TMainForm& f = Make();
        EXPECT_EQ(f.mnToolBar.Checked(), c.toolBar) << c.values;
        EXPECT_EQ(f.pnlTop.get_visible(), c.toolBar) << c.values;
        EXPECT_EQ(f.mnStatusBar.Checked(), c.statusBar) << c.values;
        EXPECT_EQ(f.StatusBar.get_visible(), c.statusBar) << c.values;
        EXPECT_EQ(f.mnHidden.Checked(), c.hidden) << c.values;
        EXPECT_EQ(f.Placement().IsMaximized(), c.maximized) << c.values;
    }
}

TEST_F(Settings, RememberedFolderMustStillExist) {
    std::filesystem::create_directory(dir / "kept");
    WriteFile(dir / "file", "");
    struct Case {
        std::string last, remembered;
    } cases[] = {
        {dir / "kept", dir / "kept"}, {dir / "deleted", ""}, {dir / "file", ""},
        {"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", ""}, {"", ""},
    };
    qm::TMainForm& f = Make();
    for (const Case& c : cases) {
        Store("[Path]\r\nLast=" + c.last + "\r\n");
        std::string remembered = "stale";
        f.LoadSettings(remembered);
        EXPECT_EQ(remembered, c.remembered) << c.last;
    }
}

TEST_F(Settings, CloseWritesTheLayoutAndTheNextStartRestoresIt) {
    Store("; kept by hand\r\n[FavoritesFolders]\r\n1=/tmp\r\n");
    qm::TMainForm& f = Show();
    f.Placement().SetBounds({10, 20, 700, 500});
    Drain();
    f.splMain.set_position(250);
    f.splLeft.set_position(120);
    f.mnToolBarClick();
    f.mnHiddenClick();
    Drain();
    f.close();
    Drain();
    qm::TIniFile ini(SettingsPath());
    EXPECT_EQ(ini.ReadString("Window", "State", ""), "0");
    EXPECT_EQ(ini.ReadString("Window", "Left", ""), "10");
    EXPECT_EQ(ini.ReadString("Window", "Top", ""), "20");
    EXPECT_EQ(ini.ReadString("Window", "Width", ""), "700");
    EXPECT_EQ(ini.ReadString("Window", "Height", ""), "500");
    EXPECT_EQ(ini.ReadString("Window", "Tree", ""), "250");
    EXPECT_EQ(ini.ReadString("Window", "ListTop", ""), "120");
    EXPECT_EQ(ini.ReadString("View", "ToolBar", ""), "0");
    EXPECT_EQ(ini.ReadString("View", "StatusBar", ""), "1");
    EXPECT_EQ(ini.ReadString("View", "Hidden", ""), "1");
    EXPECT_EQ(ini.ReadString("FavoritesFolders", "1", ""), "/tmp") << "favourites are kept";
    EXPECT_EQ(ReadFile(SettingsPath()).rfind("; kept by hand\r\n", 0), 0u);

    qm::TMainForm& again = Make();
    EXPECT_EQ(again.Placement().NormalBounds(), (qm::TBounds{10, 20, 700, 500}));
    EXPECT_EQ(again.splMain.get_position(), 250);
    EXPECT_EQ(again.splLeft.get_position(), 120);
    EXPECT_FALSE(again.mnToolBar.Checked());
    EXPECT_TRUE(again.mnHidden.Checked());
}

TEST_F(Settings, AMaximizedWindowIsSavedWithItsNormalBoundsAndRestoredMaximized) {
    qm::TMainForm& f = Show();
    f.Placement().SetBounds({30, 40, 640, 480});
    Drain();
    f.Placement().Maximize();
    Drain();
    f.close();
    Drain();
    qm::TIniFile ini(SettingsPath());
    EXPECT_EQ(ini.ReadString("Window", "State", ""), "2");
    EXPECT_EQ(ini.ReadString("Window", "Width", ""), "640");
    EXPECT_EQ(ini.ReadString("Window", "Left", ""), "30");

    qm::TMainForm& again = Show();
    EXPECT_TRUE(again.Placement().IsMaximized());
    EXPECT_EQ(again.Placement().NormalBounds(), (qm::TBounds{30, 40, 640, 480}));
    int width = 0, height = 0;
    again.get_size(width, height);
    EXPECT_GT(width, 640);
}

TEST_F(Settings, ClosingWritesOnceAndARefusedWriteIsSilent) {
    qm::TMainForm& f = Show();
    f.close();
    Drain();
    ASSERT_TRUE(std::filesystem::exists(SettingsPath()));
    std::filesystem::remove(SettingsPath());
    f.FormClose();
    EXPECT_FALSE(std::filesystem::exists(SettingsPath())) << "a second close writes nothing";

    // The settings folder refuses the write: the window closes with no message.
    qm::TEnvironment environment;
    environment.settingsPath = "/proc/self/Quillmere.ini";
    environment.screen = Gdk::Rectangle(0, 0, 1024, 768);
    environment.documentsFolder = [] { return std::string("/"); };
    environment.makeBrowser = [] { return std::make_unique<qm::FakeBrowser>(); };
    qm::TMainForm refused(std::move(environment));
    refused.show();
    Drain();
    refused.close();
    Drain();
    EXPECT_FALSE(refused.get_visible());
}

}  // namespace
