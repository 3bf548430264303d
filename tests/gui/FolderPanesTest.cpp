#include "MainFormFixture.h"

#include "platform/IniFile.h"

#include <filesystem>

using namespace qmtest;

namespace {

class FolderPanes : public MainFormTest {
protected:
    std::string folder = dir / "docs";
    void SetUp() override {
        std::filesystem::create_directories(folder + "/sub");
        WriteFile(folder + "/b-Page.htm", "<p>page</p>");
        WriteFile(folder + "/a-other.txt", "text");
        WriteFile(folder + "/.hidden", "secret");
    }
    qm::TMainForm& StartOn(const std::string& arg) {
        FormOptions options;
        options.args = {arg};
        qm::TMainForm& f = Show(options);
        EXPECT_TRUE(RunUntil([&] { return f.ShellListView.Loaded(); }));
        Drain();
        return f;
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < form->ShellListView.RowCount(); ++i) {
            rows.push_back(form->ShellListView.ShownName(i));
        }
        return rows;
    }
    std::string Selected() {
        auto row = form->ShellListView.SelectedRow();
        return row ? form->ShellListView.ShownName(*row) : "";
    }
    void WaitLoaded() {
        ASSERT_TRUE(RunUntil([&] { return form->ShellListView.Loaded(); }));
        Drain();
    }
};

TEST_F(FolderPanes, AFolderOnTheCommandLineIsShownItself) {
    qm::TMainForm& f = StartOn(folder);
    EXPECT_EQ(f.ShellTreeView.Path(), folder);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a-other.txt", "b-Page.htm"}));
    EXPECT_EQ(Selected(), "");
    EXPECT_TRUE(f.ShellListView.get_sensitive());
    EXPECT_TRUE(Browser().Navigations().size() == 1 && Browser().Navigations()[0] == "about:blank")
        << "nothing is previewed before the blank page";
}

TEST_F(FolderPanes, AFileOnTheCommandLineShowsItsFolderAndSelectsIt) {
    qm::TMainForm& f = StartOn(folder + "/b-Page.htm");
    EXPECT_EQ(f.ShellTreeView.Path(), folder);
    EXPECT_EQ(Selected(), "b-Page.htm");
    EXPECT_EQ(Browser().Navigations(), std::vector<std::string>{"about:blank"});
}

TEST_F(FolderPanes, OpenLocationMatchesTheNameIgnoringCaseAndShowsAFoldersParent) {
    qm::TMainForm& f = StartOn(dir.path());
    f.OpenLocation(folder + "/PAGE.HTM");  // no such file: only its folder is shown
    WaitLoaded();
    EXPECT_EQ(f.ShellTreeView.Path(), folder);
    EXPECT_EQ(Selected(), "");
    std::filesystem::rename(folder + "/b-Page.htm", folder + "/c-PAGE.htm");
    ASSERT_TRUE(RunUntil([&] { return Rows().back() == "c-PAGE.htm"; }));  // the watch saw it
    f.OpenLocation(folder + "/c-page.HTM");  // no such file on a case-sensitive system
    WaitLoaded();
    EXPECT_EQ(Selected(), "");
    WriteFile(folder + "/c-page.HTM", "<p>twin</p>");
    ASSERT_TRUE(RunUntil([&] { return Rows().size() == 3; }));
    f.OpenLocation(folder + "/c-page.HTM");
    WaitLoaded();
    EXPECT_TRUE(Selected() == "c-PAGE.htm" || Selected() == "c-page.HTM") << Selected();
    f.OpenLocation(folder + "/sub");  // a folder, with the file list on: its parent
    WaitLoaded();
    EXPECT_EQ(f.ShellTreeView.Path(), folder);
    f.OpenLocation(dir / "missing/x.htm");
    EXPECT_EQ(f.ShellTreeView.Path(), folder) << "an unparsable path changes nothing";
    EXPECT_TRUE(f.ShellListView.get_sensitive());
}

TEST_F(FolderPanes, DropsShowTheFirstLocalItemOnly) {
    qm::TMainForm& f = StartOn(dir.path());
    f.WMDropFiles({Glib::filename_to_uri(folder + "/a-other.txt"),
                   Glib::filename_to_uri(folder + "/b-Page.htm")});
    WaitLoaded();
    EXPECT_EQ(f.ShellTreeView.Path(), folder);
    EXPECT_EQ(Selected(), "a-other.txt");
    f.WMDropFiles({"http://example.org/a.htm", Glib::filename_to_uri(dir.path())});
    f.WMDropFiles({});
    Drain();
    EXPECT_EQ(f.ShellTreeView.Path(), folder) << "a dropped web address is ignored";
}

TEST_F(FolderPanes, HiddenFilesToggleReadsTheListAgainWithNoSelection) {
    qm::TMainForm& f = StartOn(folder + "/b-Page.htm");
    ASSERT_EQ(Selected(), "b-Page.htm");
    f.mnHidden.activate();
    WaitLoaded();
    EXPECT_TRUE(f.mnHidden.Checked());
    EXPECT_EQ(Rows(), (std::vector<std::string>{".hidden", "a-other.txt", "b-Page.htm"}));
    EXPECT_EQ(Selected(), "");
    f.mnHidden.activate();
    WaitLoaded();
    EXPECT_FALSE(f.mnHidden.Checked());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a-other.txt", "b-Page.htm"}));
    EXPECT_EQ(f.ShellTreeView.Path(), folder) << "the tree is untouched";
}

TEST_F(FolderPanes, TheFolderShownIsRememberedForTheNextStart) {
    qm::TMainForm& f = StartOn(folder);
    f.close();
    Drain();
    EXPECT_EQ(qm::TIniFile(SettingsPath()).ReadString("Path", "Last", ""), folder);
    qm::TMainForm& again = Show();
    ASSERT_TRUE(RunUntil([&] { return again.ShellListView.Loaded(); }));
    EXPECT_EQ(again.ShellTreeView.Path(), folder);
}

TEST_F(FolderPanes, AFavouriteMovesTheTreeToAFolderDeepBelowCollapsedNodes) {
    std::filesystem::create_directories(folder + "/sub/deeper/deepest");
    WriteFile(SettingsPath(), "[FavoritesFolders]\r\n1=" + folder + "/sub/deeper/deepest\r\n");
    qm::TMainForm& f = StartOn(dir.path());
    auto items = f.menuPathMenu.get_children();
    dynamic_cast<Gtk::MenuItem*>(items.back())->activate();
    EXPECT_EQ(f.ShellTreeView.Path(), folder + "/sub/deeper/deepest");
}

}  // namespace

namespace {

TEST_F(FolderPanes, AnHttpLocationOrTheAddressBoxClearsTheFileSelection) {
    qm::TMainForm& f = StartOn(folder + "/b-Page.htm");
    struct Case {
        std::string location;
        bool clears;
    } cases[] = {{"HTTP://example.org/", false}, {dir / "x.htm", false},
                 {"http://example.org/", true}, {"https://example.org/", true}};
    for (const Case& c : cases) {
        f.ShellListView.SelectRow(1);
        ASSERT_EQ(Selected(), "b-Page.htm");
        Browser().CompleteNavigation(c.location);
        EXPECT_EQ(Selected().empty(), c.clears) << c.location;
    }
    f.ShellListView.SelectRow(1);
    f.cmbAddr.get_entry()->set_text("/tmp");
    f.btnGoClick();
    EXPECT_EQ(Selected(), "");
}

}  // namespace
