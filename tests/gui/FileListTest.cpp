/*
 * Runs the file list against real folders on disk and checks its rows, selection, scroll position,
 * signals, renaming and keys. Setting a folder only starts the reading, so tests call
 * wait_loaded() before they look at rows, and changes made on disk later are awaited with
 * run_until(), which lets the main loop deliver them. Names, not row numbers, are compared where
 * rows may move. User input is imitated by synthetic events and by the cell renderer's own signal.
 */
#include "FolderViewsFixture.h"

#include "folders/FolderAccess.h"
#include "support/GuiEvents.h"
#include "support/MainLoop.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace qmtest {
namespace {

using FileListTest = FolderViewsTest;
using Names = std::vector<std::string>;
using qm::ItemKind::hidden, qm::ItemKind::non_folders;

// Hands text to the list's name cell as if the user had finished editing a row's name.
void finish_editing(qm::FileList& list, int row, const std::string& text) {
    // The name column holds a picture and a text renderer; the text one is last and is the one
    // that emits "edited". In a flat list the path string is just the row number.
    std::vector<Gtk::CellRenderer*> cells = list.view().get_column(0)->get_cells();
    g_signal_emit_by_name(cells.back()->gobj(), "edited", std::to_string(row).c_str(),
                          text.c_str());
}

// Delivers a key press straight to the widget, with no modifiers. The widget must be realized, as
// its window is put into the event.
void send_key(Gtk::Widget& widget, guint keyval) {
    GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free() drops a reference to the window, so the event must own one.
    key->key.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
    key->key.keyval = keyval;
    key->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(
        key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(widget.gobj(), key);
    gdk_event_free(key);
}

TEST_F(FileListTest, FollowsTheTreeAndListsFilesOnlyInNameOrder) {
    write_file(dir / "file10.txt", "");
    write_file(dir / "file2.txt", "");
    write_file(dir / "b.htm", "");
    write_file(dir / ".hidden.txt", "");
    make_folder(dir / "folder");

    reach(dir.path());
    ASSERT_EQ(list.folder(), dir.path());
    ASSERT_TRUE(wait_loaded());
    // Digits compare as numbers: 2 comes before 10, where plain byte order would put "file10.txt"
    // first.
    EXPECT_EQ(rows(), (Names{"b.htm", "file2.txt", "file10.txt"}));
    EXPECT_EQ(list.item_path(1), dir / "file2.txt");
    EXPECT_FALSE(list.selected_row());
}

TEST_F(FileListTest, HiddenFilesOnAndOffReadTheFolderAgainWithNoSelection) {
    write_file(dir / "a.txt", "");
    write_file(dir / ".b.txt", "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    list.select_row(0);

    list.set_shown_kinds({qm::ItemKind::non_folders, qm::ItemKind::hidden});
    // Checked before waiting: the selection is gone as soon as the kinds change, not only when the
    // new rows arrive.
    EXPECT_FALSE(list.selected_row());
    ASSERT_TRUE(wait_loaded());
    EXPECT_EQ(rows(), (Names{".b.txt", "a.txt"}));
    EXPECT_TRUE(list.shown_kinds().contains(qm::ItemKind::hidden));

    // Row 1 is "a.txt", which is listed before and after the change, so the selection is lost
    // through the reading and not because its row went.
    list.select_row(1);
    list.set_shown_kinds({qm::ItemKind::non_folders});
    ASSERT_TRUE(wait_loaded());
    EXPECT_EQ(rows(), (Names{"a.txt"}));
    EXPECT_FALSE(list.selected_row());
}

// Turning hidden files on or off adds or removes only their rows: the rows that stay keep
// their place on the screen.
TEST_F(FileListTest, HiddenFilesToggleKeepsTheRowsThatStayInView) {
    // Four-digit numbers from 1000 on keep the names equally long, so row n is "f" followed by
    // 1000 + n.
    for (int i = 0; i < 400; ++i) write_file(dir / ("f" + std::to_string(1000 + i)), "");
    for (const char* name : {".a", ".f1200", ".z"}) write_file(dir / name, "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    list.view().scroll_to_row(Gtk::TreePath("250"), 0.0);
    ASSERT_TRUE(next_frame(list));
    Gtk::TreePath top, bottom;
    ASSERT_TRUE(list.view().get_visible_range(top, bottom));
    // The name is kept because row numbers shift when hidden files come in above the top row.
    const std::string topName = list.shown_name(top.front());

    // 400 plain files and 3 hidden ones make 403 rows, then 400 again; the top row must hold in
    // both directions.
    for (auto [types, count] : {std::pair{qm::ItemKinds{non_folders, hidden}, 403},
                                std::pair{qm::ItemKinds{non_folders}, 400}}) {
        list.set_shown_kinds(types);
        ASSERT_TRUE(wait_loaded());
        ASSERT_TRUE(next_frame(list));
        EXPECT_EQ(list.row_count(), count);
        ASSERT_TRUE(list.view().get_visible_range(top, bottom));
        EXPECT_EQ(list.shown_name(top.front()), topName);
    }
}

TEST_F(FileListTest, SelectionChangesAreReportedPerRowTheLostOneFirst) {
    for (const char* name : {"a", "b", "c"}) write_file(dir / name, "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    // The selection is read inside the handler, to catch what a listener sees at the moment of
    // each report.
    std::vector<std::pair<int, std::optional<int>>> seen;  // the row reported, the selection then
    list.signal_change().connect([&](int row, qm::FileList::RowChange change) {
        EXPECT_EQ(change, qm::FileList::RowChange::state);
        seen.emplace_back(row, list.selected_row());
    });

    list.select_row(1);
    list.select_row(2);
    list.clear_selection();
    using Seen = std::vector<std::pair<int, std::optional<int>>>;
    // Selecting row 1 gives {1, 1}. Moving to row 2 first reports row 1 with nothing selected,
    // then {2, 2}. Clearing reports row 2 with nothing selected. A listener must therefore expect
    // an empty selection in the middle of a move.
    EXPECT_EQ(seen, (Seen{{1, 1}, {1, std::nullopt}, {2, 2}, {2, std::nullopt}}));
}

TEST_F(FileListTest, WatchSeesFilesCreatedAndDeleted) {
    write_file(dir / "old.txt", "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());

    write_file(dir / "new.txt", "");
    EXPECT_TRUE(run_until([&] { return rows() == Names{"new.txt", "old.txt"}; }));
    std::filesystem::remove(dir / "old.txt");
    EXPECT_TRUE(run_until([&] { return rows() == Names{"new.txt"}; }));
}

// A change in the folder changes its own row: the selection, the cursor and the scroll position
// stay, and a burst of changes lands whole.
TEST_F(FileListTest, WatchChangesOnlyTheRowsConcernedKeepingSelectionAndScroll) {
    // Only even numbers, f1000 to f1798, so that a new file can fall between two rows. Row 250 is
    // f1500 and row 300 is f1600.
    for (int i = 0; i < 400; ++i) write_file(dir / ("f" + std::to_string(1000 + i * 2)), "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    list.select_row(300);
    const std::string chosen = list.item_path(300);
    list.view().scroll_to_row(Gtk::TreePath(std::to_string(250)), 0.0);
    ASSERT_TRUE(next_frame(list));
    Gtk::TreePath top, bottom;
    ASSERT_TRUE(list.view().get_visible_range(top, bottom));
    const std::string topName = list.shown_name(top.front());
    int stateChanges = 0;
    list.signal_change().connect([&](int, qm::FileList::RowChange change) {
        if (change == qm::FileList::RowChange::state) ++stateChanges;
    });

    // Before the view, inside it, after it; one removed, one written to.
    for (int i : {1, 2, 3, 1501, 9999}) write_file(dir / ("f" + std::to_string(i)), "");
    // These sort after every "f" name and make the burst large without moving the rows in view.
    for (int i = 0; i < 200; ++i) write_file(dir / ("g" + std::to_string(i)), "");
    std::filesystem::remove(dir / "f1000");
    write_file(dir / "f1002", "grown");
    // Five "f" files and 200 "g" files come, f1000 goes: 604 rows. Rewriting f1002 does not change
    // the count.
    ASSERT_TRUE(run_until([&] { return list.row_count() == 400 + 5 + 200 - 1; }));
    ASSERT_TRUE(run_until([&] { return list.item_path(0) == dir / "f1"; }));
    EXPECT_TRUE(run_until([&] {
        int row = 3;  // f1002 after f1, f2, f3
        return list.shown_name(row) == "f1002" && list.item_path(row) == dir / "f1002";
    }));
    ASSERT_TRUE(next_frame(list));

    ASSERT_TRUE(list.selected_row());
    // The row number itself has moved: f1, f2, f3 and f1501 came in above f1600 and f1000 went, so
    // 300 becomes 303. Only the path can tell that the same file is still chosen.
    EXPECT_EQ(list.item_path(*list.selected_row()), chosen);
    Gtk::TreePath cursor;
    Gtk::TreeViewColumn* column = nullptr;
    // GTK keeps the cursor apart from the selection, so it could drift while the selection stays
    // right.
    list.view().get_cursor(cursor, column);
    EXPECT_EQ(list.item_path(cursor.front()), chosen);
    ASSERT_TRUE(list.view().get_visible_range(top, bottom));
    EXPECT_EQ(list.shown_name(top.front()), topName);
    // Rows shifting under an unchanged selection must not be reported as a change of state.
    EXPECT_EQ(stateChanges, 0);
    std::vector<std::string> names = rows();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return qm::file_name_sort_key(a) < qm::file_name_sort_key(b);
    }));
}

// Items named in the folder's ".hidden" file are hidden as it changes, though nothing reports
// them: the list compares every item with the folder (as after a burst of the watch's reports
// that may have lost some), and changes only the rows that differ, the chosen one kept.
TEST_F(FileListTest, TheHiddenListChangingHidesAndShowsItsItemsKeepingTheSelection) {
    for (const char* name : {"a", "b", "c", "d", "e"}) write_file(dir / name, "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    list.select_row(2);
    ASSERT_EQ(list.item_path(2), dir / "c");

    write_file(dir / ".hidden", "b\nd\n");
    EXPECT_TRUE(run_until([&] { return rows() == Names{"a", "c", "e"}; })) << rows().size();
    ASSERT_TRUE(list.selected_row());
    // With "b" hidden, "c" has moved from row 2 to row 1 and is still the chosen one.
    EXPECT_EQ(list.item_path(*list.selected_row()), dir / "c");

    std::filesystem::remove(dir / ".hidden");
    // "f" is new, while "b" and "d" were on disk all along and only come back into the list.
    write_file(dir / "f", "");
    EXPECT_TRUE(run_until([&] { return rows() == Names{"a", "b", "c", "d", "e", "f"}; }));
    ASSERT_TRUE(list.selected_row());
    EXPECT_EQ(list.item_path(*list.selected_row()), dir / "c");
}

// A few files made and removed at once change their rows where they stand, each in its place,
// the chosen row kept.
TEST_F(FileListTest, AFewFilesMadeAndRemovedTogetherLandInTheirPlaces) {
    Names expected;
    // Sixteen files, f10 to f40 in steps of two, which puts f20 at row 5.
    for (int i = 10; i <= 40; i += 2) write_file(dir / ("f" + std::to_string(i)), "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    list.select_row(5);
    ASSERT_EQ(list.item_path(5), dir / "f20");

    for (int i : {1, 11, 21, 41}) write_file(dir / ("f" + std::to_string(i)), "");
    for (int i : {10, 22, 40}) std::filesystem::remove(dir / ("f" + std::to_string(i)));
    // Four files come and three go, leaving 17 names. f10 is lost above f20 while f1 and f11 are
    // added, so the chosen row moves from 5 to 6.
    for (int i : {1, 11, 12, 14, 16, 18, 20, 21, 24, 26, 28, 30, 32, 34, 36, 38, 41})
        expected.push_back("f" + std::to_string(i));
    EXPECT_TRUE(run_until([&] { return rows() == expected; })) << ::testing::PrintToString(rows());
    ASSERT_TRUE(list.selected_row());
    EXPECT_EQ(list.item_path(*list.selected_row()), dir / "f20");
}

TEST_F(FileListTest, ReadingAgainMovesTheTreeToTheListsFolder) {
    make_folder(dir / "sub");
    write_file(dir / "sub/page.htm", "");
    reach(dir / "sub");
    reach(dir / "sub/page.htm");  // a file: no node, the list keeps "sub"
    ASSERT_FALSE(tree.has_selection());

    // Changing the kinds reads the folder again, and that brings the tree, which had no node for
    // the file, back to "sub".
    list.set_shown_kinds({qm::ItemKind::non_folders, qm::ItemKind::hidden});
    EXPECT_EQ(tree.path(), dir / "sub");
    EXPECT_EQ(list.folder(), dir / "sub");
}

TEST_F(FileListTest, FolderDeletedWhileShownLeavesAnEmptyList) {
    make_folder(dir / "sub");
    write_file(dir / "sub/a.txt", "");
    list.set_folder(dir / "sub");
    ASSERT_TRUE(wait_loaded());
    ASSERT_EQ(list.row_count(), 1);

    std::filesystem::remove_all(dir / "sub");
    // Rows alone would not do: the list must also count as loaded, so that nobody waits for a
    // folder that is gone. It keeps the folder's path and does not climb to the parent.
    EXPECT_TRUE(run_until([&] { return list.loaded() && list.row_count() == 0; }));
    EXPECT_EQ(list.folder(), dir / "sub");
}

TEST_F(FileListTest, RenameUpdatesTheRowAndARefusalReachesTheErrorHook) {
    write_file(dir / "a.txt", "");
    write_file(dir / "b.txt", "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    std::vector<qm::FileList::RowChange> changes;
    int changedRow = -1;
    list.signal_change().connect([&](int row, qm::FileList::RowChange change) {
        changes.push_back(change);
        changedRow = row;
    });

    // "b.txt" exists, so the rename is refused: one message through the error hook, and the file
    // keeps its name.
    finish_editing(list, 0, "b.txt");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("「a.txt」"), std::string::npos) << reported[0];
    EXPECT_TRUE(qm::file_exists(dir / "a.txt"));
    changes.clear();  // the focus back on the list may have set its cursor

    finish_editing(list, 0, "c.txt");
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(qm::file_exists(dir / "c.txt"));
    // The renamed row takes its place in name order at once, and is the row reported.
    EXPECT_EQ(rows(), (Names{"b.txt", "c.txt"}));
    // Edited at row 0, the file now sorts after "b.txt", so the report carries its new row 1.
    // There is a single text change and no state change beside it.
    EXPECT_EQ(changedRow, 1);
    EXPECT_EQ(list.item_path(1), dir / "c.txt");
    EXPECT_EQ(changes, std::vector{qm::FileList::RowChange::text});
}

TEST_F(FileListTest, NameThatIsNotUtf8KeepsItsBytesAsItemPath) {
    // A lone E9 byte is "é" in Latin-1 but not valid UTF-8. GTK needs valid text to show, whereas
    // the path must keep the exact bytes or the file could not be opened again.
    const std::string latin1 = "caf\xE9.txt";
    write_file(dir / latin1, "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    ASSERT_EQ(list.row_count(), 1);
    EXPECT_EQ(list.item_path(0), dir / latin1);
    EXPECT_TRUE(g_utf8_validate(list.shown_name(0).c_str(), -1, nullptr));
    EXPECT_EQ(list.shown_name(0).rfind("caf", 0), 0u);
}

// Takes away the power to read any folder, as the files of another user would.
class AsUnprivilegedUser {
public:
    AsUnprivilegedUser() {
        if (::geteuid() != 0) return;
        const passwd* nobody = ::getpwnam("nobody");
        // Only the effective user changes; the real one stays root, which is what allows the way
        // back in the destructor. Without a "nobody" account nothing is switched.
        switched_ = nobody && ::seteuid(nobody->pw_uid) == 0;
    }
    ~AsUnprivilegedUser() {
        if (switched_) {
            // If this failed, all later tests in the process would run as "nobody".
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    bool denied() const { return ::geteuid() != 0; }

private:
    bool switched_ = false;
};

TEST_F(FileListTest, PermissionDeniedShowsNoRowsAndNoMessage) {
    // The outer folder must let other users pass, or the refusal would come from it and not from
    // "locked".
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    make_folder(dir / "locked");
    write_file(dir / "locked/secret.txt", "");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0700), 0);
    write_file(dir / "open.txt", "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());

    std::vector<std::string> unreadable;
    list.signal_unreadable().connect([&](const std::string& folder, int error, bool) {
        unreadable.push_back(folder);
        unreadable.push_back(qm::folder_error_text(error));
    });
    // Created after the files are in place and the first folder is loaded. It is destroyed on
    // leaving the test, also by the skip, so the fixture is torn down with the old rights.
    AsUnprivilegedUser unprivileged;
    if (!unprivileged.denied()) GTEST_SKIP() << "cannot give up root's power to read every folder";
    list.set_folder(dir / "locked");
    ASSERT_TRUE(wait_loaded());
    EXPECT_EQ(list.row_count(), 0);
    EXPECT_TRUE(reported.empty());
    // One folder and one text mean one report; a second report would add two more strings. The
    // error hook stays silent.
    EXPECT_EQ(unreadable, (Names{dir / "locked", "アクセスが拒否されました"}))
        << "the status bar's words for it";
}

TEST_F(FileListTest, WhenLoadedWaitsForEveryRowOfTheCurrentFolder) {
    make_folder(dir / "many");
    for (int i = 0; i < 5000; ++i) write_file(dir / ("many/f" + std::to_string(i)), "");
    write_file(dir / "one.txt", "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    int immediate = -1;
    // The folder is loaded already, so the callback runs within the call. It counts one row, as
    // "many" is a folder and not listed.
    list.when_loaded([&] { immediate = list.row_count(); });
    EXPECT_EQ(immediate, 1);

    list.set_folder(dir / "many");
    EXPECT_FALSE(list.loaded());
    std::optional<std::pair<std::string, int>> seen;
    // Folder and row count are taken inside the callback; a call made after the first batch of
    // rows would show fewer than 5000.
    list.when_loaded([&] { seen.emplace(list.folder(), list.row_count()); });
    ASSERT_TRUE(run_until([&] { return seen.has_value(); }));
    EXPECT_EQ(seen->first, dir / "many");
    EXPECT_EQ(seen->second, 5000);
    EXPECT_EQ(list.shown_name(4999), "f4999");
}

// A folder's rows are let go with a row chosen and without: nothing stays chosen, the row lost
// is reported, and the folder comes back whole.
TEST_F(FileListTest, LeavingAFolderLeavesNothingChosenAndItsRowsComeBackWhole) {
    make_folder(dir / "many");
    for (int i = 0; i < 3000; ++i) write_file(dir / ("many/f" + std::to_string(i)), "");
    write_file(dir / "one.txt", "");
    for (bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "a row chosen" : "no row chosen");
        list.set_folder(dir / "many");
        ASSERT_TRUE(wait_loaded());
        ASSERT_EQ(list.row_count(), 3000);
        if (chosen) list.select_row(2000);
        std::vector<int> lost;
        sigc::connection changes = list.signal_change().connect(
            [&](int row, qm::FileList::RowChange) { lost.push_back(row); });

        list.set_folder(dir.path());
        ASSERT_TRUE(wait_loaded());
        // The handler refers to a vector local to this pass, and the select_row() below would add
        // to it.
        changes.disconnect();
        EXPECT_EQ(rows(), Names{"one.txt"});
        EXPECT_FALSE(list.selected_row());
        // GTK's own selection is asked as well, since it could still hold a row the list no longer
        // knows of.
        EXPECT_EQ(gtk_tree_selection_count_selected_rows(list.view().get_selection()->gobj()), 0);
        // Only the chosen row is reported, once; letting go of the other 2999 is silent.
        EXPECT_EQ(lost, chosen ? std::vector<int>{2000} : std::vector<int>{});
        list.select_row(0);
        EXPECT_EQ(list.selected_row(), 0);
        list.clear_selection();
    }
    list.set_folder(dir / "many");
    ASSERT_TRUE(wait_loaded());
    EXPECT_EQ(list.row_count(), 3000);
    EXPECT_EQ(list.shown_name(2999), "f2999");
}

TEST_F(FileListTest, OwnNavigationIsOffADoubleClickOnlyRaisesTheSignal) {
    make_folder(dir / "sub");
    write_file(dir / "a.txt", "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    list.select_row(0);
    int doubleClicks = 0;
    list.signal_activate().connect([&] { ++doubleClicks; });

    // Keys that commonly mean "up" and "reload" must leave folder and selection as they are.
    for (guint key : {GDK_KEY_BackSpace, GDK_KEY_F5}) send_key(list.view(), key);
    ASSERT_TRUE(next_frame(list));
    EXPECT_EQ(doubleClicks, 0);
    EXPECT_EQ(list.folder(), dir.path());
    EXPECT_EQ(list.selected_row(), 0);

    // Enter opens the chosen item as a double-click does, and moves nowhere either.
    send_key(list.view(), GDK_KEY_Return);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(list.folder(), dir.path());

    // The signal carries no row, so even a double-click on the blank area raises it and brings the
    // count from 1 to 2.
    press(list.view(), 20, 200, GDK_BUTTON_PRIMARY, GDK_2BUTTON_PRESS);  // below the only row
    EXPECT_EQ(doubleClicks, 2);
    EXPECT_EQ(list.folder(), dir.path());
}

// F2 selects the name up to its extension, so that typing replaces only that.
TEST_F(FileListTest, F2SelectsTheNameWithoutItsExtension) {
    // The last dot decides, so "a.tar.gz" gives "a.tar". A leading dot starts no extension, and
    // the Japanese name shows that the bounds count characters, not bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"a.tar.gz", "a.tar"},
        {"noext", "noext"},
        {".profile", ".profile"},
        {"日本語の名前.html", "日本語の名前"},
    };
    for (const auto& [name, selected] : cases) write_file(dir / name, "");
    list.set_shown_kinds({qm::ItemKind::non_folders, qm::ItemKind::hidden});
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    for (const auto& [name, selected] : cases) {
        int row = 0;
        while (row < list.row_count() && list.shown_name(row) != name) ++row;
        ASSERT_LT(row, list.row_count()) << name;
        list.select_row(row);
        send_key(list.view(), GDK_KEY_F2);
        // While a name is edited, the entry GTK puts over the cell is the view's focus child.
        auto* entry = dynamic_cast<Gtk::Entry*>(list.view().get_focus_child());
        ASSERT_NE(entry, nullptr) << name << ": no rename began";
        int start = -1, end = -1;
        ASSERT_TRUE(entry->get_selection_bounds(start, end)) << name;
        EXPECT_EQ(entry->get_text().substr(start, end - start), selected) << name;
        // Ends the edit as GTK does, first done and then removed. The text is unchanged, so no
        // rename may be refused, which the check after the loop confirms.
        entry->editing_done();
        entry->remove_widget();
        ASSERT_TRUE(run_until([&] { return list.view().get_focus_child() == nullptr; })) << name;
    }
    EXPECT_TRUE(reported.empty());
}

// A refused rename says in Japanese what failed and why, and the keyboard is back on the list.
TEST_F(FileListTest, ARefusedRenameSaysWhyAndGivesTheFocusBack) {
    write_file(dir / "a.txt", "");
    write_file(dir / "b.txt", "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    ASSERT_TRUE(qmtest::make_active(window));
    const std::pair<std::string, std::string> cases[] = {
        {"b.txt", "同じ名前のファイルまたはフォルダが既にあります"},
        {"x/y.txt", "名前に「/」は使えません"},
    };
    for (const auto& [name, cause] : cases) {
        reported.clear();
        // Each pass starts from the chosen row with the focus on the list, since F2 acts on the
        // chosen row.
        list.select_row(0);
        list.view().grab_focus();
        send_key(list.view(), GDK_KEY_F2);
        auto* entry = dynamic_cast<Gtk::Entry*>(list.view().get_focus_child());
        ASSERT_NE(entry, nullptr) << name << ": no rename began";
        entry->set_text(name);
        entry->activate();  // Enter
        ASSERT_TRUE(run_until([&] { return !reported.empty(); })) << name;
        ASSERT_EQ(reported.size(), 1u) << name;
        // Searching at position 0 only makes this a prefix test: the sentence and its cause are
        // fixed, and more text may follow.
        EXPECT_EQ(reported[0].rfind(
                      "「a.txt」の名前を「" + name + "」に変更できませんでした。\n" + cause, 0),
                  0u)
            << reported[0];
        EXPECT_EQ(window.get_focus(), &list.view()) << name;
        EXPECT_TRUE(qm::file_exists(dir / "a.txt"));
    }
}

// Shift+F10 and the Menu key open the item menu beside the chosen row, not at the pointer.
TEST_F(FileListTest, ShiftF10AndTheMenuKeyOpenTheMenuAtTheChosenRow) {
    for (int i = 0; i < 5; ++i) write_file(dir / ("f" + std::to_string(100 + i)), "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    ASSERT_TRUE(qmtest::make_active(window));
    for (auto [key, state] : {std::pair<guint, guint>{GDK_KEY_F10, GDK_SHIFT_MASK},
                              std::pair<guint, guint>{GDK_KEY_Menu, 0}}) {
        list.select_row(2);
        list.view().grab_focus();
        Gdk::Rectangle cell;
        // The cell area is relative to the view's bin window. Adding that window's screen origin
        // and the cell's height gives the lower edge of the row on the screen, to compare with the
        // menu's origin.
        list.view().get_cell_area(Gtk::TreePath("2"), *list.view().get_column(0), cell);
        int rowX = 0, rowY = 0;
        list.view().get_bin_window()->get_origin(rowX, rowY);
        rowY += cell.get_y() + cell.get_height();

        qmtest::send_key(window, key, state);
        Gtk::Menu* menu = nullptr;
        ASSERT_TRUE(run_until([&] {
            // GTK lists the menus attached to a widget whether open or not, so the mapped one is
            // the menu that just opened.
            for (GList* it = gtk_menu_get_for_attach_widget(GTK_WIDGET(list.view().gobj())); it;
                 it = it->next) {
                if (gtk_widget_get_mapped(GTK_WIDGET(it->data)))
                    menu = Glib::wrap(GTK_MENU(it->data));
            }
            return menu != nullptr;
        })) << key;
        int menuX = 0, menuY = 0;
        menu->get_toplevel()->get_window()->get_origin(menuX, menuY);
        EXPECT_NEAR(menuY, rowY, 8) << "the menu opens under the chosen row";
        // Closed and awaited before the next key; a menu still mapped would be taken for the one
        // the Menu key opens.
        menu->popdown();
        ASSERT_TRUE(run_until([&] { return !menu->get_mapped(); })) << key;
    }
}

}  // namespace
}  // namespace qmtest
