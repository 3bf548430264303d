// File and folder names that are not UTF-8, hold line breaks or "&" or fill 255 bytes; paths of
// 4,000 bytes and longer than the system takes; folders the user may not read; a folder that
// goes away while shown; symbolic-link loops. The window shows what it can, says nothing, and
// the settings still save.
#include "RobustFixture.h"
#include "support/FolderListed.h"

#include "base/Text.h"
#include "ini/IniFile.h"

#include <fcntl.h>

using namespace qmtest;

namespace {

// The tests here share the fixture's temporary folder. It is also the Documents folder given to
// the window, so a start whose argument and remembered folder both lead nowhere ends there.
class FileNames : public RobustTest {
protected:
    // May run more than once in a test, with close_window() between. The settings file stays, so a
    // later start sees what the earlier window saved.
    qm::MainWindow& start_on(const std::string& arg) {
        WindowOptions options;
        options.args = {arg};
        options.documents = dir.path();
        qm::MainWindow& f = start(options);
        EXPECT_TRUE(wait_list_loaded());
        browser().set_has_document(true);
        return f;
    }
    // Gives the names as the list shows them, in row order. For a name that is not UTF-8 this
    // differs from the bytes on disk, so compare paths through selected_item() instead.
    std::vector<std::string> rows() const {
        std::vector<std::string> rows;
        for (int row = 0; row < window->folder_panes().list().row_count(); ++row)
            rows.push_back(window->folder_panes().list().shown_name(row));
        return rows;
    }
    // An empty string stands for no navigation yet, as back() must not be called on an empty
    // vector.
    std::string last_navigation() {
        auto navigations = browser().navigations();
        return navigations.empty() ? "" : navigations.back();
    }
    // Replaces the whole settings file, so it belongs before start_on(). Keys count from 1: {x, y}
    // becomes "1=x" and "2=y". The bytes go in unescaped, so a folder name with a line break would
    // split its entry.
    void Favorites(const std::vector<std::string>& folders) {
        std::string text = "[FavoritesFolders]\r\n";
        for (std::size_t i = 0; i < folders.size(); ++i)
            text += std::to_string(i + 1) + "=" + folders[i] + "\r\n";
        write_file(settings_path(), text);
    }
    // The index counts from 0, and the menu's first two children are passed over: index 0 is child
    // 2, the folder stored under key "1". A missing entry makes at() throw.
    void choose_favorite(std::size_t index) {
        auto items = window->menu().favorites_menu.get_children();
        dynamic_cast<Gtk::MenuItem*>(items.at(index + 2))->activate();
        next_frame();
    }
};

// Removes a tree too deep for paths, as `rm` does, one folder at a time.
struct DeepTreeRemover {
    // Goes between single quotes in a shell command, so the path must not hold a single quote
    // itself.
    std::string root;
    ~DeepTreeRemover() { std::system(("rm -rf '" + root + "'").c_str()); }
};

TEST_F(FileNames, OddNamesAreListedPreviewedAndRemembered) {
    const std::string folder = dir / "names";
    // The byte E9 alone is not valid UTF-8. The two long names both fill the 255 bytes a name may
    // have: 251 + 4 for ".htm" here, and below 85 characters of 3 bytes each.
    const std::vector<std::string> files = {"caf\xE9.htm", "new\nline.htm", "a&b.htm",
                                            std::string(251, 'n') + ".htm", [] {
                                                std::string s;
                                                for (int i = 0; i < 85; ++i) s += "あ";
                                                return s;
                                            }()};
    const std::vector<std::string> folders = {folder + "/sub\ndir", folder + "/d\xFF",
                                              folder + "/&amp;&"};
    std::filesystem::create_directory(folder);
    for (const std::string& name : files) write_file(folder + "/" + name, "<p>" + name + "</p>");
    for (const std::string& path : folders) std::filesystem::create_directory(path);
    // The first folder is left out because its line break would end the entry early in the file.
    Favorites({folders[1], folders[2]});

    qm::MainWindow& f = start_on(folder);
    // Five files and three folders lie there, and the count must be five: subfolders get no row in
    // the list.
    ASSERT_EQ(rows().size(), files.size());
    for (const std::string& row : rows())
        EXPECT_TRUE(g_utf8_validate(row.c_str(), -1, nullptr)) << row;
    for (const std::string& name : files) {
        f.folder_panes().open_location(folder + "/" + name);
        ASSERT_TRUE(wait_list_loaded());
        // The file is chosen once the list has read it, a moment after its rows.
        EXPECT_TRUE(run_until([&] { return selected_item() == folder + "/" + name; }))
            << selected_item();
        EXPECT_EQ(last_navigation(), folder + "/" + name) << "previewed by its own bytes";
    }
    for (const std::string& path : folders) {
        // The tree and the list keep their folder separately, so both are asked. Each must give
        // back the exact bytes, the lone FF included.
        f.folder_panes().show_folder(path);
        EXPECT_EQ(f.folder_panes().current_folder(), path);
        EXPECT_EQ(f.folder_panes().list().folder(), path);
    }
    choose_favorite(0);
    EXPECT_EQ(f.folder_panes().current_folder(), folders[1]);
    // The caption is a converted form for display, while the choice just made had to reach the
    // folder by its real bytes. The two must not be mixed up.
    EXPECT_EQ(menu_captions()[0], qm::display_file_name(folders[1])) << "a caption GTK can show";
    choose_favorite(1);
    EXPECT_EQ(f.folder_panes().current_folder(), folders[2]);

    // A folder name with a line break cannot be stored as the last folder; the rest is saved.
    f.folder_panes().show_folder(folders[0]);
    // A changed width gives the save something to prove itself by: 700 must arrive in the file
    // even though the last folder cannot be stored.
    f.placement().set_bounds({5, 6, 700, 500});
    close_window();
    EXPECT_TRUE(boxes.empty());
    qm::IniFile saved(settings_path());
    EXPECT_EQ(saved.read_string("Window", "Width", ""), "700");
    // The default "none" tells a missing key from an empty one; the key must be there with nothing
    // in it.
    EXPECT_EQ(saved.read_string("Path", "Last", "none"), "");
    EXPECT_EQ(saved.read_string("FavoritesFolders", "1", ""), folders[1]);

    // Nor can a favourite: the save is refused as a whole, with the error box.
    qm::MainWindow& again = start_on(folders[1]);
    // Taken after the second start, so that the comparison below covers the refused edit alone.
    const std::string before = read_file(settings_path());
    edit_favorites([&] { editor.append_folder(folders[0]); }, true);
    EXPECT_EQ(boxes, std::vector<std::string>{refused_write_box(settings_path())});
    EXPECT_EQ(read_file(settings_path()), before);
    // Emptied so that the check after closing shows that the refused edit causes no second box.
    boxes.clear();
    close_window();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(qm::IniFile(settings_path()).read_string("Path", "Last", ""), folders[1])
        << "kept byte for byte";
    EXPECT_FALSE(again.get_visible());

    start_on(dir / "nothing here");
    EXPECT_EQ(window->folder_panes().current_folder(), folders[1])
        << "the remembered folder, not UTF-8";
}

TEST_F(FileNames, PathsOf4000BytesAndLongerThanTheSystemTakes) {
    // Declared before the tree is made, so the tree is also removed when an ASSERT leaves the test
    // early.
    const DeepTreeRemover remover{dir / "deep"};
    std::string deep = dir / "deep";
    // Each round adds a slash and at most 200 letters, and the last round is cut to fit. From 3850
    // bytes, min(200, 149) gives 149 letters, and with the slash the path is exactly 4000.
    while (deep.size() < 4000)
        deep += "/" + std::string(std::min<std::size_t>(200, 3999 - deep.size()), 'd');
    ASSERT_EQ(deep.size(), 4000u);
    std::filesystem::create_directories(deep);
    // With "/p.htm" the path has 4006 bytes, still below the 4096 of PATH_MAX on Linux.
    const std::string page = deep + "/p.htm";
    write_file(page, "<p>deep</p>");
    // Beyond PATH_MAX: made one folder at a time, relative to the one above.
    int fd = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::string tooDeep = deep;
    // The system is handed only a 250-byte name relative to the open parent, so the path limit
    // does not apply. Three levels of 251 bytes bring tooDeep to 4753. The parent may be closed
    // once the child is open.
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

    qm::MainWindow& f = start_on(page);
    EXPECT_EQ(f.folder_panes().current_folder(), deep);
    EXPECT_EQ(selected_item(), page);
    // Neither call may move the panes or open a box. The single box expected below belongs to the
    // favourite.
    f.folder_panes().open_location(tooDeep);
    f.folder_panes().open_location(tooDeep + "/p.htm");
    choose_favorite(0);
    EXPECT_EQ(f.folder_panes().current_folder(), deep);
    EXPECT_EQ(boxes, std::vector<std::string>{"フォルダが見つかりません。"});
    boxes.clear();
    close_window();
    EXPECT_TRUE(boxes.empty());
    // Searched in the raw file because reading the value through IniFile would cut it short. The
    // line breaks on both sides make sure the whole value matches.
    EXPECT_NE(read_file(settings_path()).find("\r\nLast=" + deep + "\r\n"), std::string::npos);

    // A read gives back 2047 bytes of it, which name no folder: the Documents folder instead.
    start_on(dir / "nothing here");
    EXPECT_EQ(window->folder_panes().current_folder(), dir.path());
    EXPECT_EQ(menu_captions().size(), 1u);
}

TEST_F(FileNames, FoldersTheUserMayNotReadShowNothingAndSayNothing) {
    // The window later runs without the owner's rights and must still be able to write in this
    // folder.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    for (const char* folder : {"locked", "locked/inner", "passage", "open"})
        std::filesystem::create_directory(dir / folder);
    for (const char* file : {"locked/secret.htm", "passage/page.htm", "open/a.htm"})
        write_file(dir / file, "<p>x</p>");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0700), 0);
    ASSERT_EQ(::chmod((dir / "passage").c_str(), 0711), 0);  // may be passed through, not read
    Favorites({dir / "locked/inner"});

    // Everything that needs the owner's rights is set up before this point. Root passes over
    // permission bits, so without the change of user the test would prove nothing and is skipped.
    AsNobody nobody;
    if (!nobody.active()) GTEST_SKIP() << AsNobody::skip_reason();
    qm::MainWindow& f = start_on(dir / "open/a.htm");
    EXPECT_EQ(selected_item(), dir / "open/a.htm");

    // The folder itself can be seen from its parent; only its contents are refused. So the panes
    // move there and the list stays empty.
    f.folder_panes().show_folder(dir / "locked");
    ASSERT_TRUE(wait_list_loaded());
    EXPECT_EQ(f.folder_panes().current_folder(), dir / "locked");
    EXPECT_EQ(f.folder_panes().list().row_count(), 0);
    f.folder_panes().open_location(dir / "locked/secret.htm");
    ASSERT_TRUE(wait_list_loaded());
    EXPECT_EQ(f.folder_panes().list().row_count(), 0);
    // Mode 0711 lets the system find page.htm by its full path but not list the folder. That is
    // enough to move to the folder, not to get a row.
    f.folder_panes().open_location(dir / "passage/page.htm");
    ASSERT_TRUE(wait_list_loaded());
    EXPECT_EQ(f.folder_panes().current_folder(), dir / "passage");
    EXPECT_EQ(selected_item(), "") << "the list cannot read the folder to find the row";
    choose_favorite(0);
    EXPECT_EQ(boxes, std::vector<std::string>{"フォルダが見つかりません。"})
        << "what cannot be reached is not found";
    boxes.clear();
    close_window();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(qm::IniFile(settings_path()).read_string("Path", "Last", ""), dir / "passage");
}

TEST_F(FileNames, AFolderRenamedOrDeletedWhileShown) {
    const std::string shown = dir / "shown", moved = dir / "moved", gone = dir / "gone";
    for (const std::string& folder : {shown, gone}) {
        std::filesystem::create_directory(folder);
        for (const char* name : {"a.htm", "b.htm", "c.htm"})
            write_file(folder + "/" + name, "<p>x</p>");
    }
    qm::MainWindow& f = start_on(shown + "/b.htm");
    ASSERT_EQ(selected_item(), shown + "/b.htm");

    std::filesystem::rename(shown, moved);
    // Whether the watch has told the list of the move yet may go either way, and no event marks
    // the moment: the rows are chosen a short while after, as a person would.
    drain(std::chrono::milliseconds(300));
    // The row count is asked anew in each round, as the list may lose its rows while they are
    // being chosen.
    for (int row = 0; row < f.folder_panes().list().row_count(); ++row) {
        f.folder_panes().list().select_row(
            row);  // rows of a folder that moved: previewed, not opened
        f.folder_panes().list().signal_activate().emit();
    }
    // The tree read its folders before the rename and has no node for the new name.
    f.folder_panes().open_location(moved + "/a.htm");
    ASSERT_TRUE(wait_list_loaded());
    EXPECT_EQ(f.folder_panes().current_folder(), "");

    f.folder_panes().show_folder(gone);
    ASSERT_TRUE(wait_list_loaded());
    ASSERT_EQ(f.folder_panes().list().row_count(), 3);
    // A row is selected first, so that the deletion also takes away the selected row.
    f.folder_panes().list().select_row(1);
    std::filesystem::remove_all(gone);
    EXPECT_TRUE(run_until([&] {
        return qmtest::folder_listed(f.folder_panes().list()) &&
               f.folder_panes().list().row_count() == 0;
    }));
    // Activating with no rows left must do nothing and say nothing.
    f.folder_panes().list().signal_activate().emit();
    close_window();
    EXPECT_TRUE(boxes.empty());
    // The deleted folder is still stored, which sets up the next start: it has to pass over a
    // remembered folder that is gone.
    EXPECT_EQ(qm::IniFile(settings_path()).read_string("Path", "Last", ""), gone);

    start_on(dir / "nothing here");
    EXPECT_EQ(window->folder_panes().current_folder(), dir.path())
        << "a remembered folder that is gone is passed over";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileNames, AFolderDeletedWhileItIsBeingRead) {
    const std::string big = dir / "big";
    std::filesystem::create_directory(big);
    for (int i = 0; i < 5000; ++i) write_file(big + "/f" + std::to_string(i), "");
    qm::MainWindow& f = start_on(dir.path());
    // No wait may come between this and the removal. The 5000 files are there to keep the reading
    // busy; however many it has seen, the list must end up empty.
    f.folder_panes().show_folder(big);
    std::filesystem::remove_all(big);
    ASSERT_TRUE(wait_list_loaded());
    EXPECT_TRUE(run_until([&] {
        return qmtest::folder_listed(f.folder_panes().list()) &&
               f.folder_panes().list().row_count() == 0;
    }));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileNames, SymbolicLinkLoops) {
    const std::string links = dir / "links";
    std::filesystem::create_directory(links);
    write_file(links + "/page.htm", "<p>x</p>");
    // "loop" leads back to its own folder and can be followed. "a" and "b" point at each other and
    // "self" at itself, so these three lead nowhere.
    for (auto [name, target] : {std::pair{"loop", "."}, {"a", "b"}, {"b", "a"}, {"self", "self"}})
        ASSERT_EQ(::symlink(target, (links + "/" + name).c_str()), 0);
    // Linux follows at most 40 links in one path: 20 rounds still resolve to the folder, 45 fail.
    std::string twenty = links, fortyFive = links;
    for (int i = 0; i < 20; ++i) twenty += "/loop";
    for (int i = 0; i < 45; ++i) fortyFive += "/loop";
    Favorites({links + "/a", twenty});

    qm::MainWindow& f = start_on(links);
    // "loop" counts as a folder and has no row, while the links that lead nowhere are listed like
    // files.
    EXPECT_EQ(rows(), (std::vector<std::string>{"a", "b", "page.htm", "self"}));
    f.folder_panes().list().select_row(0);
    EXPECT_EQ(last_navigation(), links + "/a");
    f.folder_panes().list().signal_activate().emit();

    f.folder_panes().open_location(twenty + "/page.htm");
    ASSERT_TRUE(wait_list_loaded());
    // The path is kept as it was given, not shortened to the folder it resolves to.
    EXPECT_EQ(f.folder_panes().current_folder(), twenty);
    EXPECT_EQ(selected_item(), twenty + "/page.htm");
    for (const std::string& path : {fortyFive + "/page.htm", fortyFive}) {
        f.folder_panes().open_location(path);
        EXPECT_EQ(f.folder_panes().current_folder(), twenty)
            << "a path the system cannot follow changes nothing";
    }
    for (const std::string& path : {links + "/a", links + "/self"}) {
        f.folder_panes().open_location(path);
        ASSERT_TRUE(wait_list_loaded());
        EXPECT_EQ(f.folder_panes().current_folder(), links)
            << "a link that leads nowhere is no file: its folder is shown";
        EXPECT_EQ(selected_item(), "");
    }
    choose_favorite(0);
    EXPECT_EQ(boxes, std::vector<std::string>{"フォルダが見つかりません。"});
    choose_favorite(1);
    EXPECT_EQ(f.folder_panes().current_folder(), twenty);
    boxes.clear();
    close_window();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(qm::IniFile(settings_path()).read_string("Path", "Last", ""), twenty);
}

}  // namespace
