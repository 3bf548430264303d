/*
 * Runs a shell list view against real files in the fixture's folder and checks its rows,
 * selection, signals, renaming and folder watch. SetFolder and SetObjectTypes can return before
 * the rows are there, as the folder is read while the main loop turns, so the tests call
 * WaitLoaded or RunUntil before they look at rows. Folder and selection change at once and are
 * checked without waiting. Messages about refused operations end up in the fixture's reported.
 */
#include "ShellViewsFixture.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace qmtest {
namespace {

using ShellList = ShellViews;
using Names = std::vector<std::string>;
using qm::otHidden, qm::otNonFolders;

// Hands text to the list's name cell as if the user had finished editing a row's name.
void FinishEditing(qm::TShellListView& list, int row, const std::string& text) {
    std::vector<Gtk::CellRenderer*> cells = list.View().get_column(0)->get_cells();
    // The list is flat, so the row number as text, such as "0", is the whole tree path the signal
    // expects. The last renderer of the column is the one that shows the name.
    g_signal_emit_by_name(cells.back()->gobj(), "edited", std::to_string(row).c_str(), text.c_str());
}

void SendKey(Gtk::Widget& widget, guint keyval) {
    GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops a reference to the event's window, so one is taken here. The widget
    // must be realized, or there is no window to refer to.
    key->key.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
    key->key.keyval = keyval;
    key->key.time = GDK_CURRENT_TIME;
    // GTK 3 expects input events to carry a device, which a hand-made event lacks.
    gdk_event_set_device(key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(widget.gobj(), key);
    gdk_event_free(key);
}

TEST_F(ShellList, FollowsTheTreeAndListsFilesOnlyInNameOrder) {
    WriteFile(dir / "file10.txt", "");
    WriteFile(dir / "file2.txt", "");
    WriteFile(dir / "b.htm", "");
    WriteFile(dir / ".hidden.txt", "");
    MakeFolder(dir / "folder");

    tree.SetPath(dir.path());
    ASSERT_EQ(list.Folder(), dir.path());
    ASSERT_TRUE(WaitLoaded());
    // Numbers in names compare by value: 2 comes before 10, where a plain text order would put
    // file10.txt first. The hidden file and the folder are left out.
    EXPECT_EQ(Rows(), (Names{"b.htm", "file2.txt", "file10.txt"}));
    EXPECT_EQ(list.ItemPath(1), dir / "file2.txt");
    EXPECT_FALSE(list.SelectedRow());
}

TEST_F(ShellList, HiddenFilesOnAndOffReadTheFolderAgainWithNoSelection) {
    WriteFile(dir / "a.txt", "");
    WriteFile(dir / ".b.txt", "");
    list.SetFolder(dir.path());
    ASSERT_TRUE(WaitLoaded());
    list.SelectRow(0);

    list.SetObjectTypes({otNonFolders, otHidden});
    // The selection goes at once, before the new reading has been waited for.
    EXPECT_FALSE(list.SelectedRow());
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(Rows(), (Names{".b.txt", "a.txt"}));
    EXPECT_TRUE(list.ObjectTypes().Contains(otHidden));

    // Row 1 is a.txt here, a file that stays listed after the next change, and still its selection
    // is not carried over.
    list.SelectRow(1);
    list.SetObjectTypes({otNonFolders});
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(Rows(), (Names{"a.txt"}));
    EXPECT_FALSE(list.SelectedRow());
}

TEST_F(ShellList, SelectionChangesAreReportedPerRowTheLostOneFirst) {
    for (const char* name : {"a", "b", "c"}) WriteFile(dir / name, "");
    list.SetFolder(dir.path());
    ASSERT_TRUE(WaitLoaded());
    std::vector<std::pair<int, std::optional<int>>> seen;  // the row reported, the selection then
    list.signal_change().connect([&](int row, qm::TShellListView::TItemChange change) {
        EXPECT_EQ(change, qm::TShellListView::ctState);
        seen.emplace_back(row, list.SelectedRow());
    });

    list.SelectRow(1);
    list.SelectRow(2);
    list.ClearSelection();
    using Seen = std::vector<std::pair<int, std::optional<int>>>;
    // SelectRow(1) gives {1, 1}. SelectRow(2) first reports row 1 with nothing selected, then row
    // 2 as selected. ClearSelection reports row 2 once more with nothing selected.
    EXPECT_EQ(seen, (Seen{{1, 1}, {1, std::nullopt}, {2, 2}, {2, std::nullopt}}));
}

TEST_F(ShellList, WatchSeesFilesCreatedAndDeleted) {
    WriteFile(dir / "old.txt", "");
    list.SetFolder(dir.path());
    ASSERT_TRUE(WaitLoaded());

    WriteFile(dir / "new.txt", "");
    // Watch events arrive through the main loop, so the loop has to run until the rows match.
    EXPECT_TRUE(RunUntil([&] { return Rows() == Names{"new.txt", "old.txt"}; }));
    std::filesystem::remove(dir / "old.txt");
    EXPECT_TRUE(RunUntil([&] { return Rows() == Names{"new.txt"}; }));
}

TEST_F(ShellList, ReadingAgainMovesTheTreeToTheListsFolder) {
    MakeFolder(dir / "sub");
    WriteFile(dir / "sub/page.htm", "");
    tree.SetPath(dir / "sub");
    tree.SetPath(dir / "sub/page.htm");  // a file: no node, the list keeps "sub"
    ASSERT_FALSE(tree.HasSelection());

    // The tree has no selection at this point; the reading that this change sets off puts it back
    // on the list's folder before the call returns.
    list.SetObjectTypes({otNonFolders, otHidden});
    EXPECT_EQ(tree.Path(), dir / "sub");
    EXPECT_EQ(list.Folder(), dir / "sub");
}

TEST_F(ShellList, FolderDeletedWhileShownLeavesAnEmptyList) {
    MakeFolder(dir / "sub");
    WriteFile(dir / "sub/a.txt", "");
    list.SetFolder(dir / "sub");
    ASSERT_TRUE(WaitLoaded());
    ASSERT_EQ(list.RowCount(), 1);

    std::filesystem::remove_all(dir / "sub");
    // No rows alone could mean a reading still under way, hence the check of Loaded as well.
    EXPECT_TRUE(RunUntil([&] { return list.Loaded() && list.RowCount() == 0; }));
    EXPECT_EQ(list.Folder(), dir / "sub");
}

TEST_F(ShellList, RenameUpdatesTheRowAndARefusalReachesTheErrorHook) {
    WriteFile(dir / "a.txt", "");
    WriteFile(dir / "b.txt", "");
    list.SetFolder(dir.path());
    ASSERT_TRUE(WaitLoaded());
    std::vector<qm::TShellListView::TItemChange> changes;
    list.signal_change().connect([&](int, qm::TShellListView::TItemChange change) { changes.push_back(change); });

    // b.txt exists, so the rename is refused: one message naming the old path, and the file stays.
    FinishEditing(list, 0, "b.txt");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find(dir / "a.txt"), std::string::npos) << reported[0];
    EXPECT_TRUE(qm::FileExists(dir / "a.txt"));

    FinishEditing(list, 0, "c.txt");
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(qm::FileExists(dir / "c.txt"));
    EXPECT_EQ(list.ItemPath(0), dir / "c.txt");
    EXPECT_EQ(changes, std::vector{qm::TShellListView::ctText});
}

TEST_F(ShellList, NameThatIsNotUtf8KeepsItsBytesAsItemPath) {
    // E9 is a letter in Latin-1, but in UTF-8 it would have to be followed by continuation bytes,
    // not by a dot.
    const std::string latin1 = "caf\xE9.txt";
    WriteFile(dir / latin1, "");
    list.SetFolder(dir.path());
    ASSERT_TRUE(WaitLoaded());
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.ItemPath(0), dir / latin1);
    EXPECT_TRUE(g_utf8_validate(list.ShownName(0).c_str(), -1, nullptr));
    EXPECT_EQ(list.ShownName(0).rfind("caf", 0), 0u);
}

// Takes away the power to read any folder, as the files of another user would.
class TAsUnprivilegedUser {
public:
    TAsUnprivilegedUser() {
        if (::geteuid() != 0) return;
        const passwd* nobody = ::getpwnam("nobody");
        // Only the effective user changes; the real one stays root, which is what lets the
        // destructor switch back.
        switched_ = nobody && ::seteuid(nobody->pw_uid) == 0;
    }
    ~TAsUnprivilegedUser() {
        if (switched_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    bool Denied() const { return ::geteuid() != 0; }

private:
    bool switched_ = false;
};

TEST_F(ShellList, PermissionDeniedShowsNoRowsAndNoMessage) {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    MakeFolder(dir / "locked");
    WriteFile(dir / "locked/secret.txt", "");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0700), 0);
    WriteFile(dir / "open.txt", "");
    list.SetFolder(dir.path());
    ASSERT_TRUE(WaitLoaded());

    TAsUnprivilegedUser unprivileged;
    if (!unprivileged.Denied()) GTEST_SKIP() << "cannot give up root's power to read every folder";
    list.SetFolder(dir / "locked");
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_TRUE(reported.empty());
}

TEST_F(ShellList, WhenLoadedWaitsForEveryRowOfTheCurrentFolder) {
    MakeFolder(dir / "many");
    for (int i = 0; i < 5000; ++i) WriteFile(dir / ("many/f" + std::to_string(i)), "");
    WriteFile(dir / "one.txt", "");
    list.SetFolder(dir.path());
    ASSERT_TRUE(WaitLoaded());
    int immediate = -1;
    // Already loaded, so the callback runs inside this call; the next line reads its result
    // without running the loop.
    list.WhenLoaded([&] { immediate = list.RowCount(); });
    EXPECT_EQ(immediate, 1);

    list.SetFolder(dir / "many");
    EXPECT_FALSE(list.Loaded());
    std::optional<std::pair<std::string, int>> seen;
    list.WhenLoaded([&] { seen.emplace(list.Folder(), list.RowCount()); });
    ASSERT_TRUE(RunUntil([&] { return seen.has_value(); }));
    EXPECT_EQ(seen->first, dir / "many");
    EXPECT_EQ(seen->second, 5000);
    // By number, f4999 is the last of f0 to f4999; in text order f999 would be.
    EXPECT_EQ(list.ShownName(4999), "f4999");
}

TEST_F(ShellList, OwnNavigationIsOffADoubleClickOnlyRaisesTheSignal) {
    MakeFolder(dir / "sub");
    WriteFile(dir / "a.txt", "");
    list.SetFolder(dir.path());
    ASSERT_TRUE(WaitLoaded());
    list.SelectRow(0);
    int doubleClicks = 0;
    list.signal_dbl_click().connect([&] { ++doubleClicks; });

    // None of these keys may open the selected file, leave the folder or drop the selection.
    for (guint key : {GDK_KEY_Return, GDK_KEY_BackSpace, GDK_KEY_F5}) SendKey(list.View(), key);
    Drain();
    EXPECT_EQ(doubleClicks, 0);
    EXPECT_EQ(list.Folder(), dir.path());
    EXPECT_EQ(list.SelectedRow(), 0);

    Press(list.View(), 20, 200, GDK_BUTTON_PRIMARY, GDK_2BUTTON_PRESS);  // below the only row
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(list.Folder(), dir.path());
}

}  // namespace
}  // namespace qmtest
