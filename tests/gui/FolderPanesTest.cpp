/*
 * Runs a main window on a small temporary folder and checks that the tree, the file list, the
 * browser, the menu and the settings agree on the folder shown and the file selected. The fixture
 * makes the files, start_on opens the window on a path, and the tests then act through the panes,
 * the menu, keys or drops. The list fills while the main loop runs, so its rows and selection are
 * read after a wait, whereas the tree's path is mostly checked straight after the call that moves
 * it.
 */
#include "MainWindowFixture.h"
#include "support/FolderListed.h"

#include "base/GHandles.h"
#include "ini/IniFile.h"
#include "support/GuiEvents.h"

#include <cerrno>
#include <glib.h>

#include <glibmm/convert.h>

#include <filesystem>

using namespace qmtest;

namespace {

class FolderPanes : public MainWindowTest {
protected:
    // Set after the base class is built, because it needs the base's dir.
    std::string folder = dir / "docs";
    void SetUp() override {
        // Two plain files become rows 0 and 1 of the list, in name order. The subfolder and the
        // dot file are there to be left out of it, and tests that select row 1 count on getting
        // b-Page.htm.
        std::filesystem::create_directories(folder + "/sub");
        write_file(folder + "/b-Page.htm", "<p>page</p>");
        write_file(folder + "/a-other.txt", "text");
        write_file(folder + "/.hidden", "secret");
    }
    // The wait is an EXPECT because an ASSERT cannot stand in a function that returns a value, so
    // after a timeout the test still goes on with the window.
    qm::MainWindow& start_on(const std::string& arg) {
        WindowOptions options;
        options.args = {arg};
        qm::MainWindow& f = show(options);
        EXPECT_TRUE(run_until([&] { return qmtest::folder_listed(f.folder_panes().list()); }));
        next_frame();
        return f;
    }
    // Reads from the fixture's window, so a test has to open one first.
    std::vector<std::string> rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < window->folder_panes().list().row_count(); ++i) {
            rows.push_back(window->folder_panes().list().shown_name(i));
        }
        return rows;
    }
    // An empty string stands for no selection, which no file name can be mistaken for.
    std::string selected() {
        auto row = window->folder_panes().list().selected_row();
        return row ? window->folder_panes().list().shown_name(*row) : "";
    }
    // Needed after each change that makes the list read again, or a test could see the old rows. A
    // failed ASSERT here leaves this helper only, not the test that called it.
    void wait_loaded() {
        ASSERT_TRUE(
            run_until([&] { return qmtest::folder_listed(window->folder_panes().list()); }));
        next_frame();
    }
};

TEST_F(FolderPanes, AFolderOnTheCommandLineIsShownItself) {
    qm::MainWindow& f = start_on(folder);
    EXPECT_EQ(f.folder_panes().tree().path(), folder);
    // Neither sub nor .hidden is among the rows: subfolders belong to the tree, and hidden files
    // are off at the start.
    EXPECT_EQ(rows(), (std::vector<std::string>{"a-other.txt", "b-Page.htm"}));
    EXPECT_EQ(selected(), "");
    EXPECT_TRUE(f.folder_panes().list().get_sensitive());
    EXPECT_TRUE(browser().navigations().size() == 1 && browser().navigations()[0] == "about:blank")
        << "nothing is previewed before the blank page";
}

TEST_F(FolderPanes, AFileOnTheCommandLineShowsItsFolderAndSelectsIt) {
    qm::MainWindow& f = start_on(folder + "/b-Page.htm");
    EXPECT_EQ(f.folder_panes().tree().path(), folder);
    EXPECT_EQ(selected(), "b-Page.htm");
    // The file is selected at the start without being previewed, unlike a dropped file, which does
    // cause a navigation.
    EXPECT_EQ(browser().navigations(), std::vector<std::string>{"about:blank"});
}

TEST_F(FolderPanes, OpenLocationMatchesTheNameIgnoringCaseAndShowsAFoldersParent) {
    qm::MainWindow& f = start_on(dir.path());
    f.folder_panes().open_location(folder + "/PAGE.HTM");  // no such file: only its folder is shown
    wait_loaded();
    EXPECT_EQ(f.folder_panes().tree().path(), folder);
    EXPECT_EQ(selected(), "");
    // From here the folder holds a-other.txt and c-PAGE.htm, so the next request differs from an
    // existing name by case alone.
    std::filesystem::rename(folder + "/b-Page.htm", folder + "/c-PAGE.htm");
    ASSERT_TRUE(run_until([&] { return rows().back() == "c-PAGE.htm"; }));  // the watch saw it
    f.folder_panes().open_location(folder +
                                   "/c-page.HTM");  // no such file on a case-sensitive system
    wait_loaded();
    EXPECT_EQ(selected(), "");
    // With the twin written, the requested spelling exists and the list has three rows. Two of
    // them now match when case is ignored, so the test takes either one as the selection.
    write_file(folder + "/c-page.HTM", "<p>twin</p>");
    ASSERT_TRUE(run_until([&] { return rows().size() == 3; }));
    f.folder_panes().open_location(folder + "/c-page.HTM");
    wait_loaded();
    EXPECT_TRUE(selected() == "c-PAGE.htm" || selected() == "c-page.HTM") << selected();
    f.folder_panes().open_location(folder + "/sub");  // a folder, with the file list on: its parent
    wait_loaded();
    EXPECT_EQ(f.folder_panes().tree().path(), folder);
    // No wait is needed before the checks, as a refused path must leave both the tree and the list
    // as they were.
    f.folder_panes().open_location(dir / "missing/x.htm");
    EXPECT_EQ(f.folder_panes().tree().path(), folder) << "an unparsable path changes nothing";
    EXPECT_TRUE(f.folder_panes().list().get_sensitive());
}

TEST_F(FolderPanes, DropsShowTheFirstLocalItemOnly) {
    qm::MainWindow& f = start_on(dir.path());
    // Both files lie in the same folder, so the selection, not the tree's path, tells which of the
    // two was taken.
    f.folder_panes().open_dropped_uris({Glib::filename_to_uri(folder + "/a-other.txt"),
                                        Glib::filename_to_uri(folder + "/b-Page.htm")});
    wait_loaded();
    EXPECT_EQ(f.folder_panes().tree().path(), folder);
    EXPECT_EQ(selected(), "a-other.txt");
    // The web address comes first and the local folder after it is not opened instead: the tree
    // would otherwise have left folder.
    f.folder_panes().open_dropped_uris(
        {"http://example.org/a.htm", Glib::filename_to_uri(dir.path())});
    // An empty drop has to be harmless too. One frame gives anything queued by either drop the
    // chance to show.
    f.folder_panes().open_dropped_uris({});
    next_frame();
    EXPECT_EQ(f.folder_panes().tree().path(), folder) << "a dropped web address is ignored";
}

TEST_F(FolderPanes, HiddenFilesToggleReadsTheListAgainWithNoSelection) {
    qm::MainWindow& f = start_on(folder + "/b-Page.htm");
    // Without a selection to begin with, the empty one after the toggle would prove nothing.
    ASSERT_EQ(selected(), "b-Page.htm");
    f.menu().hidden_files_item.activate();
    wait_loaded();
    EXPECT_TRUE(f.menu().hidden_files_item.checked());
    EXPECT_EQ(rows(), (std::vector<std::string>{".hidden", "a-other.txt", "b-Page.htm"}));
    EXPECT_EQ(selected(), "");
    f.menu().hidden_files_item.activate();
    wait_loaded();
    EXPECT_FALSE(f.menu().hidden_files_item.checked());
    EXPECT_EQ(rows(), (std::vector<std::string>{"a-other.txt", "b-Page.htm"}));
    EXPECT_EQ(f.folder_panes().tree().path(), folder) << "the tree is untouched";
}

TEST_F(FolderPanes, TheFolderShownIsRememberedForTheNextStart) {
    qm::MainWindow& f = start_on(folder);
    // The settings must be on disk once the window is closed, since the next line reads them from
    // the file.
    close_window(f);
    EXPECT_EQ(qm::IniFile(settings_path()).read_string("Path", "Last", ""), folder);
    // Opened with no argument, so the folder can come from the settings alone.
    qm::MainWindow& again = show();
    ASSERT_TRUE(run_until([&] { return qmtest::folder_listed(again.folder_panes().list()); }));
    EXPECT_EQ(again.folder_panes().tree().path(), folder);
}

TEST_F(FolderPanes, AFavouriteMovesTheTreeToAFolderDeepBelowCollapsedNodes) {
    std::filesystem::create_directories(folder + "/sub/deeper/deepest");
    // Written before the window opens, so that the favourite is there when the menu is looked at.
    write_file(settings_path(), "[FavoritesFolders]\r\n1=" + folder + "/sub/deeper/deepest\r\n");
    qm::MainWindow& f = start_on(dir.path());
    auto items = f.menu().favorites_menu.get_children();
    // The favourite is the menu's last entry, after whatever fixed entries come before it.
    dynamic_cast<Gtk::MenuItem*>(items.back())->activate();
    EXPECT_EQ(f.folder_panes().tree().path(), folder + "/sub/deeper/deepest");
}

}  // namespace

namespace {

TEST_F(FolderPanes, AnHttpLocationOrTheAddressBoxClearsTheFileSelection) {
    qm::MainWindow& f = start_on(folder + "/b-Page.htm");
    struct Case {
        std::string location;
        bool clears;
    } cases[] = {{"HTTP://example.org/", false},
                 {dir / "x.htm", false},
                 {"http://example.org/", true},
                 {"https://example.org/", true}};
    for (const Case& c : cases) {
        // Selected anew for each case, because a case that clears would leave nothing for the next
        // one to test.
        f.folder_panes().list().select_row(1);
        ASSERT_EQ(selected(), "b-Page.htm");
        browser().complete_navigation(c.location);
        EXPECT_EQ(selected().empty(), c.clears) << c.location;
    }
    f.folder_panes().list().select_row(1);
    // A local path, which as a completed navigation would keep the selection. Going there from the
    // address box clears it all the same.
    f.tool_bar().address_box.get_entry()->set_text("/tmp");
    f.browser_pane().go_to_address();
    EXPECT_EQ(selected(), "");
}

// Alt+Up in either pane: the folder that holds the shown one, up to the root and no further.
TEST_F(FolderPanes, AltUpInTheTreeOrTheListGoesToTheParentFolder) {
    qm::MainWindow& f = start_on(folder + "/sub");
    // Keys go to the focused widget of an active window, so this comes before the first one is
    // sent.
    ASSERT_TRUE(qmtest::make_active(f));
    f.folder_panes().tree().view().grab_focus();
    send_key(f, GDK_KEY_Up, GDK_MOD1_MASK);
    EXPECT_EQ(f.folder_panes().tree().path(), folder);
    // The list has to catch up with the tree before it is given the focus and the second key.
    wait_loaded();
    EXPECT_EQ(rows(), (std::vector<std::string>{"a-other.txt", "b-Page.htm"}));
    f.folder_panes().list().view().grab_focus();
    send_key(f, GDK_KEY_Up, GDK_MOD1_MASK);
    EXPECT_EQ(f.folder_panes().tree().path(), dir.path());

    // The root has no parent, so the same key must leave the tree where it is.
    f.folder_panes().show_folder("/");
    f.folder_panes().tree().view().grab_focus();
    send_key(f, GDK_KEY_Up, GDK_MOD1_MASK);
    EXPECT_EQ(f.folder_panes().tree().path(), "/");
}

// A file of a type no program is registered for: Enter (as a double-click) says so in the
// status bar instead of doing nothing.
TEST_F(FolderPanes, OpeningAFileWithNoProgramSaysSoInTheStatusBar) {
    // The length is given because the third byte is a NUL, at which a plain literal would end
    // after two bytes.
    write_file(folder + "/blob.qmunknown", std::string("\x01\x02\x00\xff", 4));
    qm::MainWindow& f = start_on(folder + "/blob.qmunknown");
    ASSERT_EQ(selected(), "blob.qmunknown");
    ASSERT_TRUE(qmtest::make_active(f));
    f.folder_panes().list().view().grab_focus();
    send_key(f, GDK_KEY_Return);
    const std::string said = "「blob.qmunknown」を開くプログラムが登録されていません";
    EXPECT_TRUE(run_until([&] { return f.status_bar.simple_text() == said; }))
        << f.status_bar.simple_text();
}

// A folder that cannot be listed says why, rather than showing an empty list in silence.
TEST_F(FolderPanes, AFolderThatCannotBeReadSaysWhyInTheStatusBar) {
    qm::MainWindow& f = start_on(folder);
    // Set on the list directly, past the tree, which would refuse a path that does not exist.
    f.folder_panes().list().set_folder(dir / "gone");
    wait_loaded();
    EXPECT_EQ(f.status_bar.simple_text(), g_strerror(ENOENT));
    // A failed reading counts as listed too, or the wait above would time out, and it leaves no
    // rows behind.
    EXPECT_EQ(rows(), std::vector<std::string>{});
}

// Drops `uris` on the main window at the middle of `target`, as the toolkit hands them over.
void drop_on(qm::MainWindow& window, Gtk::Widget& target, const std::string& uri) {
    // The drop is made in window coordinates, so the target's middle is translated first. That
    // fails when the target is not realized or not inside this window.
    int x = 0, y = 0;
    ASSERT_TRUE(target.translate_coordinates(window, target.get_allocated_width() / 2,
                                             target.get_allocated_height() / 2, x, y));
    ASSERT_TRUE(qmtest::drop_uris(window, x, y, {uri}));
}

// One rule for drops wherever they land: a file is chosen and shown in its folder, a folder's
// parent is shown; only on the file list is a dropped folder opened itself.
TEST_F(FolderPanes, DropsAnywhereFollowOneRule) {
    // The targets are functions, not widgets, because the table is built before the window exists.
    // Each one is called when its case runs.
    struct Case {
        const char* name;
        Gtk::Widget& (*target)(qm::MainWindow&);
        std::string dropped;
        std::string shown;
        std::string chosen;
    } cases[] = {
        {"FolderOnTheList",
         [](qm::MainWindow& f) -> Gtk::Widget& { return f.folder_panes().list(); }, folder, folder,
         ""},
        {"FolderOnTheBrowser",
         [](qm::MainWindow& f) -> Gtk::Widget& { return f.browser->widget(); }, folder, dir.path(),
         ""},
        {"FileOnTheBrowser", [](qm::MainWindow& f) -> Gtk::Widget& { return f.browser->widget(); },
         folder + "/b-Page.htm", folder, "b-Page.htm"},
        {"FileOnTheList", [](qm::MainWindow& f) -> Gtk::Widget& { return f.folder_panes().list(); },
         folder + "/a-other.txt", folder, "a-other.txt"},
        {"FileOnTheTree", [](qm::MainWindow& f) -> Gtk::Widget& { return f.folder_panes().tree(); },
         folder + "/b-Page.htm", folder, "b-Page.htm"},
    };
    qm::MainWindow& f = start_on(folder + "/sub");
    browser().set_has_document(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes back the move and the selection of the case before, so that each drop starts from
        // the same place.
        f.folder_panes().open_location(folder + "/sub/");
        wait_loaded();
        // Cleared after the list has loaded, so that only navigations caused by the drop are
        // counted.
        browser().clear_calls();
        drop_on(f, c.target(f), Glib::filename_to_uri(c.dropped));
        EXPECT_EQ(f.folder_panes().tree().path(), c.shown);
        wait_loaded();
        EXPECT_EQ(selected(), c.chosen);
        std::vector<std::string> shown;
        // A chosen file is previewed exactly once by its full path, such as folder +
        // "/b-Page.htm". A folder drop chooses nothing and must navigate nowhere.
        if (!c.chosen.empty()) shown.push_back(c.shown + "/" + c.chosen);
        EXPECT_EQ(browser().navigations(), shown);
    }
}

}  // namespace
