// File and folder names that are not UTF-8, hold line breaks or "&" or fill 255 bytes; paths of
// 4,000 bytes and longer than the system takes; folders the user may not read; a folder that
// goes away while shown; symbolic-link loops. The window shows what it can, says nothing, and
// the settings still save.
#include "RobustFixture.h"

#include "platform/IniFile.h"

#include <fcntl.h>

using namespace qmtest;

namespace {

class FileNames : public RobustTest {
protected:
    qm::TMainForm& StartOn(const std::string& arg) {
        FormOptions options;
        options.args = {arg};
        options.documents = dir.path();
        qm::TMainForm& f = Start(options);
        EXPECT_TRUE(WaitListLoaded());
        Browser().SetHasDocument(true);
        return f;
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int row = 0; row < form->ShellListView.RowCount(); ++row) rows.push_back(form->ShellListView.ShownName(row));
        return rows;
    }
    std::string LastNavigation() {
        auto navigations = Browser().Navigations();
        return navigations.empty() ? "" : navigations.back();
    }
    void Favorites(const std::vector<std::string>& folders) {
        std::string text = "[FavoritesFolders]\r\n";
        for (std::size_t i = 0; i < folders.size(); ++i) text += std::to_string(i + 1) + "=" + folders[i] + "\r\n";
        WriteFile(SettingsPath(), text);
    }
    void ChooseFavorite(std::size_t index) {
        auto items = form->menuPathMenu.get_children();
        dynamic_cast<Gtk::MenuItem*>(items.at(index + 2))->activate();
        Drain();
    }
};

// Removes a tree too deep for paths, as `rm` does, one folder at a time.
struct TDeepTreeRemover {
    std::string root;
    ~TDeepTreeRemover() { std::system(("rm -rf '" + root + "'").c_str()); }
};

TEST_F(FileNames, OddNamesAreListedPreviewedAndRemembered) {
    const std::string folder = dir / "names";
    const std::vector<std::string> files = {"caf\xE9.htm", "new\nline.htm", "a&b.htm", std::string(251, 'n') + ".htm",
                                            [] { std::string s; for (int i = 0; i < 85; ++i) s += "あ"; return s; }()};
    const std::vector<std::string> folders = {folder + "/sub\ndir", folder + "/d\xFF", folder + "/&amp;&"};
    std::filesystem::create_directory(folder);
    for (const std::string& name : files) WriteFile(folder + "/" + name, "<p>" + name + "</p>");
    for (const std::string& path : folders) std::filesystem::create_directory(path);
    Favorites({folders[1], folders[2]});

    qm::TMainForm& f = StartOn(folder);
    ASSERT_EQ(Rows().size(), files.size());
    for (const std::string& row : Rows()) EXPECT_TRUE(g_utf8_validate(row.c_str(), -1, nullptr)) << row;
    for (const std::string& name : files) {
        f.OpenLocation(folder + "/" + name);
        ASSERT_TRUE(WaitListLoaded());
        EXPECT_EQ(SelectedItem(), folder + "/" + name);
        EXPECT_EQ(LastNavigation(), folder + "/" + name) << "previewed by its own bytes";
    }
    for (const std::string& path : folders) {
        f.ShowFolderInTree(path);
        EXPECT_EQ(f.TreePath(), path);
        EXPECT_EQ(f.ShellListView.Folder(), path);
    }
    ChooseFavorite(0);
    EXPECT_EQ(f.TreePath(), folders[1]);
    EXPECT_EQ(MenuCaptions()[0], qm::ShownPath(folders[1])) << "a caption GTK can show";
    ChooseFavorite(1);
    EXPECT_EQ(f.TreePath(), folders[2]);

    // A folder name with a line break cannot be stored as the last folder; the rest is saved.
    f.ShowFolderInTree(folders[0]);
    f.Placement().SetBounds({5, 6, 700, 500});
    CloseWindow();
    EXPECT_TRUE(boxes.empty());
    qm::TIniFile saved(SettingsPath());
    EXPECT_EQ(saved.ReadString("Window", "Width", ""), "700");
    EXPECT_EQ(saved.ReadString("Path", "Last", "none"), "");
    EXPECT_EQ(saved.ReadString("FavoritesFolders", "1", ""), folders[1]);

    // Nor can a favourite: the save is refused as a whole, with the error box.
    qm::TMainForm& again = StartOn(folders[1]);
    const std::string before = ReadFile(SettingsPath());
    EditFavorites([&] { editor.AppendFolder(folders[0]); }, true);
    EXPECT_EQ(boxes, std::vector<std::string>{RefusedWriteBox(SettingsPath())});
    EXPECT_EQ(ReadFile(SettingsPath()), before);
    boxes.clear();
    CloseWindow();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(qm::TIniFile(SettingsPath()).ReadString("Path", "Last", ""), folders[1]) << "kept byte for byte";
    EXPECT_FALSE(again.get_visible());

    StartOn(dir / "nothing here");
    EXPECT_EQ(form->TreePath(), folders[1]) << "the remembered folder, not UTF-8";
}

TEST_F(FileNames, PathsOf4000BytesAndLongerThanTheSystemTakes) {
    const TDeepTreeRemover remover{dir / "deep"};
    std::string deep = dir / "deep";
    while (deep.size() < 4000) deep += "/" + std::string(std::min<std::size_t>(200, 3999 - deep.size()), 'd');
    ASSERT_EQ(deep.size(), 4000u);
    std::filesystem::create_directories(deep);
    const std::string page = deep + "/p.htm";
    WriteFile(page, "<p>deep</p>");
    // Beyond PATH_MAX: made one folder at a time, relative to the one above.
    int fd = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::string tooDeep = deep;
    for (int level = 0; level < 3; ++level) {
        const std::string name(250, 'x');
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        tooDeep += "/" + name;
    }
    ::close(fd);
    Favorites({tooDeep});

    qm::TMainForm& f = StartOn(page);
    EXPECT_EQ(f.TreePath(), deep);
    EXPECT_EQ(SelectedItem(), page);
    f.OpenLocation(tooDeep);
    f.OpenLocation(tooDeep + "/p.htm");
    ChooseFavorite(0);
    EXPECT_EQ(f.TreePath(), deep);
    EXPECT_EQ(boxes, std::vector<std::string>{"フォルダが見つかりません。"});
    boxes.clear();
    CloseWindow();
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(ReadFile(SettingsPath()).find("\r\nLast=" + deep + "\r\n"), std::string::npos);

    // A read gives back 2047 bytes of it, which name no folder: the Documents folder instead.
    StartOn(dir / "nothing here");
    EXPECT_EQ(form->TreePath(), dir.path());
    EXPECT_EQ(MenuCaptions().size(), 1u);
}

TEST_F(FileNames, FoldersTheUserMayNotReadShowNothingAndSayNothing) {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    for (const char* folder : {"locked", "locked/inner", "passage", "open"}) std::filesystem::create_directory(dir / folder);
    for (const char* file : {"locked/secret.htm", "passage/page.htm", "open/a.htm"}) WriteFile(dir / file, "<p>x</p>");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0700), 0);
    ASSERT_EQ(::chmod((dir / "passage").c_str(), 0711), 0);  // may be passed through, not read
    Favorites({dir / "locked/inner"});

    TAsNobody nobody;
    if (!nobody.Active()) GTEST_SKIP() << TAsNobody::SkipReason();
    qm::TMainForm& f = StartOn(dir / "open/a.htm");
    EXPECT_EQ(SelectedItem(), dir / "open/a.htm");

    f.ShowFolderInTree(dir / "locked");
    ASSERT_TRUE(WaitListLoaded());
    EXPECT_EQ(f.TreePath(), dir / "locked");
    EXPECT_EQ(f.ShellListView.RowCount(), 0);
    f.OpenLocation(dir / "locked/secret.htm");
    ASSERT_TRUE(WaitListLoaded());
    EXPECT_EQ(f.ShellListView.RowCount(), 0);
    f.OpenLocation(dir / "passage/page.htm");
    ASSERT_TRUE(WaitListLoaded());
    EXPECT_EQ(f.TreePath(), dir / "passage");
    EXPECT_EQ(SelectedItem(), "") << "the list cannot read the folder to find the row";
    ChooseFavorite(0);
    EXPECT_EQ(boxes, std::vector<std::string>{"フォルダが見つかりません。"}) << "what cannot be reached is not found";
    boxes.clear();
    CloseWindow();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(qm::TIniFile(SettingsPath()).ReadString("Path", "Last", ""), dir / "passage");
}

TEST_F(FileNames, AFolderRenamedOrDeletedWhileShown) {
    const std::string shown = dir / "shown", moved = dir / "moved", gone = dir / "gone";
    for (const std::string& folder : {shown, gone}) {
        std::filesystem::create_directory(folder);
        for (const char* name : {"a.htm", "b.htm", "c.htm"}) WriteFile(folder + "/" + name, "<p>x</p>");
    }
    qm::TMainForm& f = StartOn(shown + "/b.htm");
    ASSERT_EQ(SelectedItem(), shown + "/b.htm");

    std::filesystem::rename(shown, moved);
    Drain(std::chrono::milliseconds(300));
    for (int row = 0; row < f.ShellListView.RowCount(); ++row) {
        f.ShellListView.SelectRow(row);  // rows of a folder that moved: previewed, not opened
        f.ShellListViewDblClick();
    }
    // The tree read its folders before the rename and has no node for the new name.
    f.OpenLocation(moved + "/a.htm");
    ASSERT_TRUE(WaitListLoaded());
    EXPECT_EQ(f.TreePath(), "");

    f.ShowFolderInTree(gone);
    ASSERT_TRUE(WaitListLoaded());
    ASSERT_EQ(f.ShellListView.RowCount(), 3);
    f.ShellListView.SelectRow(1);
    std::filesystem::remove_all(gone);
    EXPECT_TRUE(RunUntil([&] { return f.ShellListView.Loaded() && f.ShellListView.RowCount() == 0; }));
    f.ShellListViewDblClick();
    CloseWindow();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(qm::TIniFile(SettingsPath()).ReadString("Path", "Last", ""), gone);

    StartOn(dir / "nothing here");
    EXPECT_EQ(form->TreePath(), dir.path()) << "a remembered folder that is gone is passed over";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileNames, AFolderDeletedWhileItIsBeingRead) {
    const std::string big = dir / "big";
    std::filesystem::create_directory(big);
    for (int i = 0; i < 5000; ++i) WriteFile(big + "/f" + std::to_string(i), "");
    qm::TMainForm& f = StartOn(dir.path());
    f.ShowFolderInTree(big);
    std::filesystem::remove_all(big);
    ASSERT_TRUE(WaitListLoaded());
    EXPECT_TRUE(RunUntil([&] { return f.ShellListView.Loaded() && f.ShellListView.RowCount() == 0; }));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileNames, SymbolicLinkLoops) {
    const std::string links = dir / "links";
    std::filesystem::create_directory(links);
    WriteFile(links + "/page.htm", "<p>x</p>");
    for (auto [name, target] : {std::pair{"loop", "."}, {"a", "b"}, {"b", "a"}, {"self", "self"}})
        ASSERT_EQ(::symlink(target, (links + "/" + name).c_str()), 0);
    std::string twenty = links, fortyFive = links;
    for (int i = 0; i < 20; ++i) twenty += "/loop";
    for (int i = 0; i < 45; ++i) fortyFive += "/loop";
    Favorites({links + "/a", twenty});

    qm::TMainForm& f = StartOn(links);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "b", "page.htm", "self"}));
    f.ShellListView.SelectRow(0);
    EXPECT_EQ(LastNavigation(), links + "/a");
    f.ShellListViewDblClick();

    f.OpenLocation(twenty + "/page.htm");
    ASSERT_TRUE(WaitListLoaded());
    EXPECT_EQ(f.TreePath(), twenty);
    EXPECT_EQ(SelectedItem(), twenty + "/page.htm");
    for (const std::string& path : {fortyFive + "/page.htm", fortyFive}) {
        f.OpenLocation(path);
        EXPECT_EQ(f.TreePath(), twenty) << "a path the system cannot follow changes nothing";
    }
    for (const std::string& path : {links + "/a", links + "/self"}) {
        f.OpenLocation(path);
        ASSERT_TRUE(WaitListLoaded());
        EXPECT_EQ(f.TreePath(), links) << "a link that leads nowhere is no file: its folder is shown";
        EXPECT_EQ(SelectedItem(), "");
    }
    ChooseFavorite(0);
    EXPECT_EQ(boxes, std::vector<std::string>{"フォルダが見つかりません。"});
    ChooseFavorite(1);
    EXPECT_EQ(f.TreePath(), twenty);
    boxes.clear();
    CloseWindow();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(qm::TIniFile(SettingsPath()).ReadString("Path", "Last", ""), twenty);
}

}  // namespace
