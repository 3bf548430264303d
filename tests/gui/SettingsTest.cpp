/*
 * Checks how the window's layout is read from the settings file at the start and written back when
 * it closes. A test stores a file or leaves it out, builds a window with make() or show(), and
 * compares its bounds, pane positions and view flags; the saving tests then close the window and
 * read the file again. The file is the only link between one window and the next, so it has to be
 * stored before the window that should start from it, and is read for results only after the
 * close.
 */
#include "MainWindowFixture.h"

#include "ini/IniFile.h"

#include <filesystem>

using namespace qmtest;

namespace {

class Settings : public MainWindowTest {
protected:
    // Replaces the whole file. The contents use CR LF line ends, and a later test checks that a
    // comment line comes through a save with its own intact.
    void store(const std::string& content) { write_file(settings_path(), content); }
    // Waits until the window has taken the size it was given.
    static bool sized(qm::MainWindow& f, int width, int height) {
        return run_until([&] {
            int w = 0, h = 0;
            f.get_size(w, h);
            return w == width && h == height;
        });
    }
    // Fixes the screen area the window is told about, so the expected bounds do not depend on the
    // display the tests run on.
    WindowOptions Screen(int width, int height) {
        WindowOptions options;
        options.screen = Gdk::Rectangle(0, 0, width, height);
        return options;
    }
};

TEST_F(Settings, WithoutAFileTheDesignedWindowIsCentredAndClipped) {
    // The designed size is 800 by 600. On 1024 by 768 it is centred at (1024 - 800) / 2 = 112 and
    // (768 - 600) / 2 = 84; on 640 by 480 it is cut down to the screen and starts at 0, 0.
    struct Case {
        int screen_width, screen_height;
        qm::Bounds bounds;
    } cases[] = {
        {1024, 768, {112, 84, 800, 600}},
        {800, 600, {0, 0, 800, 600}},
        {640, 480, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        qm::MainWindow& f = make(Screen(c.screen_width, c.screen_height));
        EXPECT_EQ(f.placement().normal_bounds(), c.bounds) << c.screen_width;
        EXPECT_EQ(f.main_paned.get_position(), 193);
        EXPECT_EQ(f.left_paned.get_position(), 141);
        EXPECT_FALSE(f.placement().is_maximized());
    }
}

TEST_F(Settings, AFileHoldingOnlyFavouritesGivesTheTablesDefaults) {
    // The file exists but has no [Window] section. That is not the same as having no file: the
    // bounds come out as 640 by 480 at the corner, not as the centred 800 by 600.
    store("[FavoritesFolders]\r\n1=/tmp\r\n");
    qm::MainWindow& f = make(Screen(1024, 768));
    EXPECT_EQ(f.placement().normal_bounds(), (qm::Bounds{0, 0, 640, 480}));
    EXPECT_EQ(f.main_paned.get_position(), 193);
    EXPECT_EQ(f.left_paned.get_position(), 141);
    EXPECT_TRUE(f.menu().tool_bar_item.checked());
    EXPECT_TRUE(f.menu().status_bar_item.checked());
    EXPECT_FALSE(f.menu().hidden_files_item.checked());
}

TEST_F(Settings, PaneSizesAreClampedAgainstTheRestoredWindow) {
    // Both pane sizes are too large for the window: Tree=400 is cut to 400 / 4 = 100, and ListTop
    // to a third of the height left between the bars.
    store("[Window]\r\nHeight=600\r\nWidth=400\r\nTree=400\r\nListTop=9999\r\n");
    qm::MainWindow& f = make(Screen(1024, 768));
    EXPECT_EQ(f.main_paned.get_position(), 100) << "a quarter of the client width";
    int minimum = 0, menu = 0, top = 0, status = 0;
    // The bars' heights depend on theme and font, so the natural heights are measured here. If
    // they came to 90 together, the limit would be (600 - 90) / 3 = 170.
    f.menu().get_preferred_height(minimum, menu);
    f.tool_bar().get_preferred_height(minimum, top);
    f.status_bar.get_preferred_height(minimum, status);
    EXPECT_EQ(f.left_paned.get_position(), (600 - menu - top - status) / 3);
}

// The smallest pane the splitter allows is the one the file restores, shown and saved again.
TEST_F(Settings, TheSmallestTreePaneIsRestoredShownAndSavedAsIs) {
    store("[Window]\r\nHeight=600\r\nWidth=800\r\nListTop=30\r\n");
    qm::MainWindow& f = show();
    // The allocated height is awaited as well as the position, since the position alone does not
    // show that the pane was really laid out that small.
    EXPECT_TRUE(run_until([&] { return f.folder_panes().tree().get_allocated_height() == 30; }));
    EXPECT_EQ(f.left_paned.get_position(), 30);
    close_window(f);
    EXPECT_EQ(qm::IniFile(settings_path()).read_string("Window", "ListTop", ""), "30");
}

TEST_F(Settings, ViewFlagsActOnlyOnTheirOneValue) {
    // State maximizes only at 2, the two bars are hidden only by 0, and hidden files are shown
    // only by 1. Other numbers, text such as "abc" and a missing key leave the default.
    struct Case {
        const char* values;
        bool toolBar, statusBar, hidden, maximized;
    } cases[] = {
        {"State=2\r\n[View]\r\nToolBar=0\r\nStatusBar=0\r\nHidden=1", false, false, true, true},
        {"State=1\r\n[View]\r\nToolBar=2\r\nStatusBar=-1\r\nHidden=2", true, true, false, false},
        {"State=3\r\n[View]\r\nToolBar=abc\r\nHidden=0", true, true, false, false},
    };
    for (const Case& c : cases) {
        // Each case's text begins with the State line, so it continues the [Window] section opened
        // here and then starts [View] itself.
        store(std::string("[Window]\r\n") + c.values + "\r\n");
        qm::MainWindow& f = make();
        EXPECT_EQ(f.menu().tool_bar_item.checked(), c.toolBar) << c.values;
        EXPECT_EQ(f.tool_bar().get_visible(), c.toolBar) << c.values;
        EXPECT_EQ(f.menu().status_bar_item.checked(), c.statusBar) << c.values;
        EXPECT_EQ(f.status_bar.get_visible(), c.statusBar) << c.values;
        EXPECT_EQ(f.menu().hidden_files_item.checked(), c.hidden) << c.values;
        EXPECT_EQ(f.placement().is_maximized(), c.maximized) << c.values;
    }
}

TEST_F(Settings, RememberedFolderMustStillExist) {
    std::filesystem::create_directory(dir / "kept");
    write_file(dir / "file", "");
    // Only a path that is a folder now is remembered. A deleted folder, a plain file, a text that
    // is no path and an empty value all come back as "".
    struct Case {
        std::string last, remembered;
    } cases[] = {
        {dir / "kept", dir / "kept"},
        {dir / "deleted", ""},
        {dir / "file", ""},
        {"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", ""},
        {"", ""},
    };
    // One window is enough because it only supplies the settings path; the layout is read afresh
    // from the file in each round.
    qm::MainWindow& f = make();
    for (const Case& c : cases) {
        store("[Path]\r\nLast=" + c.last + "\r\n");
        EXPECT_EQ(qm::read_layout(f.settings_file_path(), {1280, 1024, 0}).last_folder,
                  c.remembered)
            << c.last;
    }
}

TEST_F(Settings, CloseWritesTheLayoutAndTheNextStartRestoresIt) {
    // The comment and the favourite are there before the window starts, so the checks after the
    // close can tell an update of the file from a rewrite that drops what the layout does not own.
    store("; kept by hand\r\n[FavoritesFolders]\r\n1=/tmp\r\n");
    qm::MainWindow& f = show();
    f.placement().set_bounds({10, 20, 700, 500});
    // The size is awaited before the splitters are moved, because a paned widget limits its
    // position to the room it has.
    ASSERT_TRUE(sized(f, 700, 500));
    f.main_paned.set_position(250);
    f.left_paned.set_position(120);
    f.toggle_tool_bar();
    f.toggle_hidden_files();
    // The panes are laid out anew without the tool bar before the window goes.
    ASSERT_TRUE(run_until([&] {
        return f.folder_panes().tree().get_allocated_height() == 120 && !f.tool_bar().get_mapped();
    }));
    close_window(f);
    // Values are read as text with "" as the default, so a key that was not written cannot pass
    // for a written 0.
    qm::IniFile ini(settings_path());
    EXPECT_EQ(ini.read_string("Window", "State", ""), "0");
    EXPECT_EQ(ini.read_string("Window", "Left", ""), "10");
    EXPECT_EQ(ini.read_string("Window", "Top", ""), "20");
    EXPECT_EQ(ini.read_string("Window", "Width", ""), "700");
    EXPECT_EQ(ini.read_string("Window", "Height", ""), "500");
    EXPECT_EQ(ini.read_string("Window", "Tree", ""), "250");
    EXPECT_EQ(ini.read_string("Window", "ListTop", ""), "120");
    EXPECT_EQ(ini.read_string("View", "ToolBar", ""), "0");
    EXPECT_EQ(ini.read_string("View", "StatusBar", ""), "1");
    EXPECT_EQ(ini.read_string("View", "Hidden", ""), "1");
    EXPECT_EQ(ini.read_string("FavoritesFolders", "1", ""), "/tmp") << "favourites are kept";
    EXPECT_EQ(read_file(settings_path()).rfind("; kept by hand\r\n", 0), 0u);

    qm::MainWindow& again = make();
    EXPECT_EQ(again.placement().normal_bounds(), (qm::Bounds{10, 20, 700, 500}));
    EXPECT_EQ(again.main_paned.get_position(), 250);
    EXPECT_EQ(again.left_paned.get_position(), 120);
    EXPECT_FALSE(again.menu().tool_bar_item.checked());
    EXPECT_TRUE(again.menu().hidden_files_item.checked());
}

TEST_F(Settings, AConfigureOfTheSizeBeforeDoesNotUndoTheBoundsJustSet) {
    qm::MainWindow& f = show();
    f.placement().set_bounds({5, 6, 700, 500});
    // The window manager's report of the size before the request, still on its way.
    GdkEvent* stale = gdk_event_new(GDK_CONFIGURE);
    // gdk_event_free() releases the event's window, so the event needs a reference of its own;
    // without it the window's own reference would be dropped.
    stale->configure.window = GDK_WINDOW(g_object_ref(f.get_window()->gobj()));
    stale->configure.width = 640;
    stale->configure.height = 480;
    // Delivers the event at once, so the two checks below see the bounds right after the old size
    // was handled.
    gtk_widget_event(GTK_WIDGET(f.gobj()), stale);
    gdk_event_free(stale);
    EXPECT_EQ(f.placement().normal_bounds().width, 700);
    EXPECT_EQ(f.placement().normal_bounds().height, 500);
    // The stale report has been handled once the window has the size asked for.
    EXPECT_TRUE(sized(f, 700, 500));
    close_window(f);
    qm::IniFile ini(settings_path());
    EXPECT_EQ(ini.read_string("Window", "Width", ""), "700");
    EXPECT_EQ(ini.read_string("Window", "Height", ""), "500");
}

TEST_F(Settings, AMaximizedWindowIsSavedWithItsNormalBoundsAndRestoredMaximized) {
    qm::MainWindow& f = show();
    f.placement().set_bounds({30, 40, 640, 480});
    ASSERT_TRUE(sized(f, 640, 480));
    f.placement().maximize();
    // The window manager carries out the request later, and closing before that could save the
    // window as not maximized.
    ASSERT_TRUE(run_until([&] { return f.placement().is_maximized(); }));
    close_window(f);
    qm::IniFile ini(settings_path());
    EXPECT_EQ(ini.read_string("Window", "State", ""), "2");
    EXPECT_EQ(ini.read_string("Window", "Width", ""), "640");
    EXPECT_EQ(ini.read_string("Window", "Left", ""), "30");

    qm::MainWindow& again = show();
    EXPECT_TRUE(again.placement().is_maximized());
    EXPECT_EQ(again.placement().normal_bounds(), (qm::Bounds{30, 40, 640, 480}));
    int width = 0, height = 0;
    again.get_size(width, height);
    // The real width has outgrown 640 while the normal bounds still say 640, so the window is
    // truly maximized and still knows the size to return to.
    EXPECT_GT(width, 640);
}

TEST_F(Settings, ClosingWritesOnceAndARefusedWriteIsSilent) {
    qm::MainWindow& f = show();
    close_window(f);
    ASSERT_TRUE(std::filesystem::exists(settings_path()));
    // With the file gone, a second write would show up as a new file.
    std::filesystem::remove(settings_path());
    f.shut_down();
    EXPECT_FALSE(std::filesystem::exists(settings_path())) << "a second close writes nothing";

    // The settings folder refuses the write: the window closes with no message.
    qm::Environment environment;
    // The kernel lets no file be created under /proc/self, so the write fails whatever rights the
    // tests run with.
    environment.settings_path = "/proc/self/Quillmere.ini";
    environment.screen = Gdk::Rectangle(0, 0, 1024, 768);
    environment.documents_folder = [] { return std::string("/"); };
    environment.make_browser = [] { return std::make_unique<qm::FakeBrowser>(); };
    qm::MainWindow refused(std::move(environment));
    refused.show();
    // Waits until the window is on the screen, so that what gets closed is a shown window, as in
    // the ordinary case.
    ASSERT_TRUE(run_until([&] { return refused.get_mapped(); }));
    close_window(refused);
}

}  // namespace
