/*
 * Checks the folder tree together with the file list linked to it: which node a path selects, when
 * subfolders are read, and how renaming, clicks and vanished folders are handled. The first tests
 * use the fixture's tree and mostly move it with reach. The later ones build a second tree whose
 * reading of subfolders can be held up by a gate, to show that the window keeps running and that
 * moves still end in the right place. Subfolders arrive through the main loop, so results that
 * depend on a reading are polled with run_until.
 */
#include "FolderViewsFixture.h"
#include "base/GHandles.h"

#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

namespace qmtest {
namespace {

using FolderTreeTest = FolderViewsTest;

// An empty path means no selection. The path is a position, so it goes stale once rows before it
// are added, removed or sorted anew.
Gtk::TreePath selected_path(qm::FolderTree& tree) {
    Gtk::TreeIter node = tree.view().get_selection()->get_selected();
    return node ? tree.view().get_model()->get_path(node) : Gtk::TreePath();
}

// Hands text to the tree's name cell as if the user had finished editing a node's caption.
void finish_editing(qm::FolderTree& tree, const Gtk::TreePath& node, const std::string& text) {
    // The column packs the arrow cell first and the name cell last. Emitting the signal skips the
    // entry box but runs the same handler as a real edit.
    std::vector<Gtk::CellRenderer*> cells = tree.view().get_column(0)->get_cells();
    g_signal_emit_by_name(cells.back()->gobj(), "edited", node.to_string().c_str(), text.c_str());
}

TEST_F(FolderTreeTest, BuiltWithTheRootSelectedAndExpandedAndTheListOnIt) {
    EXPECT_EQ(tree.path(), "/");
    // Path "0" is the first top-level row, which is the root folder.
    EXPECT_TRUE(tree.view().row_expanded(Gtk::TreePath("0")));
    EXPECT_EQ(list.folder(), "/");
}

struct TreePathCase {
    const char* name;
    std::string path;      // below the temporary folder, "." meaning the folder itself
    std::string selected;  // below the temporary folder; empty: no node selected
    // When set, the path is passed as it is and is resolved against the current folder, which the
    // test changes to the temporary one.
    bool relative = false;
};

// GoogleTest finds this by argument lookup and prints the name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const TreePathCase& c, std::ostream* out) { *out << c.name; }

// The result becomes part of the test's name, so each case needs a unique name of letters and
// digits.
std::string case_name(const ::testing::TestParamInfo<TreePathCase>& info) {
    return info.param.name;
}

class FolderTreePathTest : public FolderViewsTest,
                           public ::testing::WithParamInterface<TreePathCase> {};

TEST_P(FolderTreePathTest, SelectsTheFolderOwnNodeOrNone) {
    const TreePathCase& c = GetParam();
    make_folder(dir / "a");
    make_folder(dir / "a/b");
    make_folder(dir / "a/b/c");
    make_folder(dir / ".hidden");
    write_file(dir / "a/file.txt", "x");
    // The current folder belongs to the whole process, so it is put back right after the move,
    // before any check can end the test.
    std::string cwd = qm::GCharPtr(g_get_current_dir()).get();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);

    reach(c.relative ? c.path : dir / c.path);
    ASSERT_EQ(::chdir(cwd.c_str()), 0);

    // A file has no node in the tree, so asking for one drops the selection while the list stays
    // where it was.
    if (c.selected.empty()) {
        EXPECT_FALSE(tree.has_selection());
        EXPECT_EQ(tree.path(), "");
        EXPECT_EQ(list.folder(), "/") << "with no node selected the list keeps its folder";
        return;
    }
    std::string expected = c.selected == "." ? dir.path() : dir / c.selected;
    EXPECT_EQ(tree.path(), expected);
    EXPECT_EQ(list.folder(), expected);
    // Every node on the way down, the folder's own included, is expanded one level.
    Gtk::TreePath node = selected_path(tree);
    // Climbs from the selected node to the root and stops when the path is empty. A node without
    // children cannot be expanded, so having none counts as well.
    for (Gtk::TreePath above = node; above.size() > 0; above.up())
        EXPECT_TRUE(tree.view().row_expanded(above) ||
                    tree.view().get_model()->get_iter(above)->children().empty())
            << above.to_string();
}

// The dotted path shows the cleaning: "a/./b/../b/" goes into a and b, back to a, into b again,
// and so selects a/b. An empty relative path ends on the temporary folder itself.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderTreePathTest,
    ::testing::Values(TreePathCase{"DeepBelowCollapsedNodes", "a/b/c", "a/b/c"},
                      TreePathCase{"HiddenFolder", ".hidden", ".hidden"},
                      TreePathCase{"TrailingSlashAndDots", "a/./b/../b/", "a/b"},
                      TreePathCase{"FileHasNoNode", "a/file.txt", ""},
                      TreePathCase{"Relative", "a/b", "a/b", true},
                      TreePathCase{"EmptyIsTheCurrentFolder", "", ".", true}),
    case_name);

TEST_F(FolderTreeTest, MissingPathThrowsNamingItAndChangesNothing) {
    reach(dir.path());
    const std::string missing = dir / "missing/folder";
    try {
        // Called directly and not through reach, so that the exception can be caught here and its
        // text examined.
        tree.set_path(missing);
        FAIL() << "no error";
    } catch (const qm::InvalidPathError& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
    EXPECT_EQ(tree.path(), dir.path());
    EXPECT_EQ(list.folder(), dir.path());
}

TEST_F(FolderTreeTest, TheSelectedFolderAgainDoesNothing) {
    make_folder(dir / "a");
    reach(dir.path());
    // Collapsed on purpose: a second move that did any work would expand the node again, as moving
    // to a folder does.
    tree.view().collapse_row(selected_path(tree));
    int changes = 0;
    tree.signal_selection_changed().connect([&] { ++changes; });
    reach(dir.path());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(tree.view().row_expanded(selected_path(tree)));
}

TEST_F(FolderTreeTest, ChildrenAreReadOnFirstExpansionAndNeverWatched) {
    make_folder(dir / "a");
    reach(dir.path());  // reads the folder's subfolders, not yet those of "a"
    make_folder(dir / "late");
    make_folder(dir / "a/new");

    // The parent's subfolders are already in, so late is missing from them. The folder a/new was
    // made just as late but is found, because a had not been expanded yet.
    reach(dir / "late");
    EXPECT_FALSE(tree.has_selection()) << "a folder made after its parent was read has no node";
    reach(dir / "a/new");
    EXPECT_EQ(tree.path(), dir / "a/new");
}

std::vector<std::string> child_names(qm::FolderTree& tree, const Gtk::TreePath& node) {
    std::vector<std::string> names;
    auto model = tree.view().get_model();
    for (const Gtk::TreeIter& child : model->get_iter(node)->children()) {
        std::string name;
        // Column 0 of the model holds the folder's name.
        child->get_value(0, name);
        names.push_back(name);
    }
    return names;
}

// The icon that the tree's arrow cell draws for a node: "" for none.
std::string arrow_icon(qm::FolderTree& tree, const Gtk::TreePath& node) {
    Gtk::TreeViewColumn* column = tree.view().get_column(0);
    // One cell renderer serves all rows and keeps the values of the last one drawn. This loads it
    // with the values of the wanted node before the icon is read.
    column->cell_set_cell_data(tree.view().get_model(), tree.view().get_model()->get_iter(node),
                               false, false);
    GIcon* icon = nullptr;
    // g_object_get hands over a reference of its own, so the icon is released below, after its
    // name has been copied out.
    g_object_get(column->get_cells().front()->gobj(), "gicon", &icon, nullptr);
    if (!icon) return "";
    std::string name =
        G_IS_THEMED_ICON(icon) ? g_themed_icon_get_names(G_THEMED_ICON(icon))[0] : "?";
    g_object_unref(icon);
    return name;
}

TEST_F(FolderTreeTest, ExpandingReadsTheSubfoldersAgainAndNoArrowStaysOpen) {
    for (const char* name : {"a", "a/b", "a/b/c", "a/old", "a/z"}) make_folder(dir / name);
    reach(dir / "a/b");  // "a" and "b" expanded
    // Both start as the path of b, and going up one level turns the second into the path of a.
    Gtk::TreePath b = selected_path(tree), a = b;
    a.up();
    ASSERT_EQ(child_names(tree, a), (std::vector<std::string>{"b", "old", "z"}));
    ASSERT_EQ(arrow_icon(tree, b), "pan-down-symbolic");

    // "new" goes in between and "0-first" before all others, which pushes b from index 0 to index
    // 1.
    make_folder(dir / "a/new");
    make_folder(dir / "a/0-first");
    ASSERT_EQ(::rmdir((dir / "a/old").c_str()), 0);
    tree.view().collapse_row(a);
    tree.view().expand_row(a, false);
    // The old children may still be there right after expanding, until the new reading has been
    // merged in.
    EXPECT_TRUE(run_until([&] {
        return child_names(tree, a) == std::vector<std::string>{"0-first", "b", "new", "z"};
    }));
    // The path of b taken earlier now points at "0-first", so a new one is built from a and index
    // 1.
    Gtk::TreePath bNow = a;
    bNow.push_back(1);
    EXPECT_FALSE(tree.view().row_expanded(bNow));
    EXPECT_EQ(arrow_icon(tree, bNow), "pan-end-symbolic") << "collapsed with its parent";
    EXPECT_EQ(child_names(tree, bNow), (std::vector<std::string>{"c"})) << "kept its subtree";
}

TEST_F(FolderTreeTest, ChosenFolderThatVanishedLeavesTheTreeWithAnEmptyListAndAStatus) {
    make_folder(dir / "a");
    make_folder(dir / "gone");
    write_file(dir / "gone/page.htm", "");
    reach(dir.path());
    Gtk::TreePath parent = selected_path(tree);
    ASSERT_EQ(child_names(tree, parent), (std::vector<std::string>{"a", "gone"}));
    // A reading of the subfolders still under way would find the folder gone and drop it
    // before it is chosen.
    ASSERT_TRUE(run_until([&] { return !tree.reading_subfolders(); }));
    std::filesystem::remove_all(dir / "gone");

    Gtk::TreePath gone = parent;
    // Index 1 is "gone", after "a".
    gone.push_back(1);
    tree.view().set_cursor(gone);  // chosen as a click or a key would choose it
    ASSERT_TRUE(run_until([&] { return !reported.empty(); }));
    EXPECT_NE(reported[0].find("フォルダが見つかりません"), std::string::npos) << reported[0];
    EXPECT_NE(reported[0].find(dir / "gone"), std::string::npos) << reported[0];
    // The node is dropped and the selection with it, yet the list moves to the missing folder and
    // counts as loaded with no rows.
    EXPECT_EQ(child_names(tree, parent), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(tree.has_selection());
    EXPECT_EQ(list.folder(), dir / "gone");
    EXPECT_TRUE(list.loaded());
    EXPECT_EQ(list.row_count(), 0);
}

TEST_F(FolderTreeTest, SymbolicLinkLoopIsFollowedOnlyAsFarAsAsked) {
    make_folder(dir / "a");
    // The link a/up points back at the temporary folder, so the tree below it has no end. Five
    // steps down must give five nodes and no more, with the links kept in the path and not
    // resolved.
    ASSERT_EQ(::symlink("..", (dir / "a/up").c_str()), 0);
    reach(dir / "a/up/a/up/a");
    EXPECT_EQ(tree.path(), dir / "a/up/a/up/a");
}

TEST_F(FolderTreeTest, ExpandSelectedExpandsOneLevel) {
    make_folder(dir / "a");
    make_folder(dir / "a/b");
    make_folder(dir / "a/b/c");
    reach(dir / "a");
    Gtk::TreePath node = selected_path(tree);
    // Moving to the folder expanded it, so it is closed first to give expand_selected something to
    // do.
    tree.view().collapse_row(node);
    tree.expand_selected();
    tree.scroll_selected_into_view();
    EXPECT_TRUE(tree.view().row_expanded(node));
    Gtk::TreePath child = node;
    child.push_back(0);
    // The child b does hold a folder, so it could have been expanded, and its staying closed shows
    // that one level was opened.
    EXPECT_FALSE(tree.view().row_expanded(child));
}

TEST_F(FolderTreeTest, CollapsingAnAncestorSelectsIt) {
    make_folder(dir / "a");
    reach(dir / "a");
    // The selected node is hidden by this, and the selection moves up to the collapsed row, taking
    // the list with it.
    tree.view().collapse_row(Gtk::TreePath("0"));
    EXPECT_EQ(tree.path(), "/");
    EXPECT_EQ(list.folder(), "/");
}

TEST_F(FolderTreeTest, RenameMovesTheListAlongAndARefusalReachesTheErrorHook) {
    make_folder(dir / "x");
    make_folder(dir / "y");
    reach(dir / "x");

    // The name y is taken, so the rename is refused: one message comes in, and the selection stays
    // on x.
    finish_editing(tree, selected_path(tree), "y");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("「x」の名前を「y」に変更できませんでした。"), std::string::npos)
        << reported[0];
    EXPECT_EQ(tree.path(), dir / "x");

    finish_editing(tree, selected_path(tree), "z");
    // Still the one message from the refusal, so the successful rename reported nothing.
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(qm::directory_exists(dir / "z"));
    EXPECT_EQ(tree.path(), dir / "z");
    EXPECT_EQ(list.folder(), dir / "z");
    Gtk::TreePath renamed = selected_path(tree);
    // Before, x was at 0 and y at 1. As z it sorts after y, which moves up to 0.
    EXPECT_EQ(renamed[renamed.size() - 1], 1) << "the node moves to its place by name, after \"y\"";
}

TEST_F(FolderTreeTest, RightClickOpensTheMenuWithoutMovingTheSelection) {
    make_folder(dir / "a");
    make_folder(dir / "b");
    reach(dir.path());
    ASSERT_TRUE(next_frame(tree));  // drawn, so that a click finds its rows
    Gtk::TreePath selected = selected_path(tree);
    Gtk::TreePath child = selected;
    child.push_back(1);  // "b"
    Gdk::Rectangle cell;
    tree.view().get_cell_area(child, *tree.view().get_column(0), cell);

    // Aimed at the middle of b's cell, while the temporary folder above it is the selected node.
    press(tree.view(), cell.get_x() + cell.get_width() / 2.0,
          cell.get_y() + cell.get_height() / 2.0, GDK_BUTTON_SECONDARY);

    EXPECT_EQ(tree.path(), dir.path());
    // The menu is found through the widget it is attached to. GTK owns the returned list, so it is
    // not freed here.
    GList* menus = gtk_menu_get_for_attach_widget(GTK_WIDGET(tree.view().gobj()));
    ASSERT_NE(menus, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(menus->data)));
    // Closed again so that an open menu does not hold on to the input after the test.
    gtk_menu_popdown(GTK_MENU(menus->data));
}

TEST_F(FolderTreeTest, ArrowClickTogglesTheNodeWithoutSelectingIt) {
    make_folder(dir / "a");
    make_folder(dir / "a/inner");
    reach(dir.path());
    ASSERT_TRUE(next_frame(tree));  // drawn, so that a click finds its rows
    Gtk::TreePath a = selected_path(tree);
    a.push_back(0);
    Gtk::TreeViewColumn& column = *tree.view().get_column(0);
    Gdk::Rectangle cell;
    tree.view().get_cell_area(a, column, cell);
    int start = 0, width = 0;
    // The position is relative to the column's cell area, so the cell's own x is added to it to
    // reach the middle of the arrow.
    ASSERT_TRUE(column.get_cell_position(*column.get_cells().front(), start, width));
    const double x = cell.get_x() + start + width / 2.0, y = cell.get_y() + cell.get_height() / 2.0;

    press(tree.view(), x, y, GDK_BUTTON_PRIMARY);
    EXPECT_TRUE(tree.view().row_expanded(a));
    // GTK reports a double click as a press followed by a double-press event. The press collapses
    // the node, and the event after it must not open it again.
    press(tree.view(), x, y, GDK_BUTTON_PRIMARY);
    press(tree.view(), x, y, GDK_BUTTON_PRIMARY, GDK_2BUTTON_PRESS);
    EXPECT_FALSE(tree.view().row_expanded(a))
        << "the second click of a double click only collapses";
    EXPECT_EQ(tree.path(), dir.path());
}

// Once a node's children are in, those found to hold no folder lose their arrow without being
// opened; the others keep it.
TEST_F(FolderTreeTest, AFolderWithoutSubfoldersLosesItsArrowOnceThatIsKnown) {
    make_folder(dir / "empty");
    make_folder(dir / "files");
    write_file(dir / "files/only.txt", "");
    make_folder(dir / "full");
    make_folder(dir / "full/inner");
    reach(dir.path());
    Gtk::TreePath parent = selected_path(tree);
    Glib::RefPtr<Gtk::TreeModel> model = tree.view().get_model();
    // Counts the model's children without expanding the node, since a node keeps its arrow just as
    // long as it has a child row.
    auto child_count = [&](int index) {
        Gtk::TreePath path = parent;
        path.push_back(index);
        return model->get_iter(path)->children().size();
    };
    // empty, files, full, in name order.
    ASSERT_TRUE(run_until([&] { return child_count(0) == 0 && child_count(1) == 0; }))
        << "the arrows of folders without subfolders stay";
    EXPECT_EQ(child_count(2), 1u) << "a folder with one keeps its arrow";
}

// A node expanded at the bottom of the tree scrolls its children into sight, the node with them.
TEST_F(FolderTreeTest, ExpandingANodeAtTheBottomBringsItsChildrenIntoView) {
    // The names run from d100 to d159, all of one length, so d159 is the last row. It gets the
    // five subfolders.
    for (int i = 0; i < 60; ++i) make_folder(dir / ("d" + std::to_string(100 + i)));
    for (int i = 0; i < 5; ++i) make_folder(dir / ("d159/sub" + std::to_string(i)));
    reach(dir / "d159");
    ASSERT_TRUE(next_frame(tree));  // drawn, so that its rows have places to scroll to
    Gtk::TreePath node = selected_path(tree);
    tree.view().collapse_row(node);
    tree.view().scroll_to_row(node, 1.0);  // the last row, at the bottom
    ASSERT_TRUE(next_frame(tree));
    tree.view().expand_row(node, false);
    Gtk::TreePath last = node;
    // Index 4 is sub4, the last of the five.
    last.push_back(4);
    EXPECT_TRUE(run_until([&] {
        Gtk::TreePath start, end;
        // Tree paths compare in the order of the rows, so both ends must lie between the first and
        // the last visible row.
        return tree.view().get_visible_range(start, end) && start <= node && last <= end;
    })) << "the node and its last child in sight";
}

// Subfolder readings that hang on one folder until the test lets them go, as on a hung mount.
class Gate {
public:
    // The state is shared with each reader, so a reading that outlives the gate still has a mutex
    // and a flag to use.
    explicit Gate(std::string folder) : state_(std::make_shared<State>()) {
        state_->folder = std::move(folder);
    }
    // Opens on the way out, so a test that fails early leaves no reading stuck. The gate is a
    // local of the test and so goes before TearDown destroys the tree.
    ~Gate() { open(); }

    qm::FolderTree::ReadSubfolders reader() const {
        return [state = state_](const std::string& folder) {
            // Other folders are read without delay. Once opened, the gate stays open, so later
            // readings of this folder pass straight through.
            if (folder == state->folder) {
                std::unique_lock lock(state->mutex);
                state->opened.wait(lock, [&] { return state->open; });
            }
            return qm::read_subfolders_now(folder);
        };
    }
    void open() {
        {
            std::lock_guard lock(state_->mutex);
            state_->open = true;
        }
        // Wakes all waiters, since more than one reading of the folder may be held.
        state_->opened.notify_all();
    }

private:
    struct State {
        std::string folder;
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> state_;
};

// The main loop waits `wait` for a reading while it lives (none: as for one that takes long).
struct ReadingWait {
    // The wait is one setting for all trees. The old value is stored before the new one is set and
    // comes back at the end, so a second object may be nested inside the first.
    explicit ReadingWait(std::chrono::milliseconds wait = std::chrono::milliseconds(0))
        : before(qm::FolderTree::reading_wait()) {
        qm::FolderTree::set_reading_wait(wait);
    }
    ~ReadingWait() { qm::FolderTree::set_reading_wait(before); }
    std::chrono::milliseconds before;
};

class SlowFolderTreeTest : public FolderViewsTest {
protected:
    // A second tree, reading through `gate`, linked to the list in place of the fixture's.
    void make_tree(const Gate& gate) {
        slow = std::make_unique<qm::FolderTree>(gate.reader());
        box.pack_start(*slow, true, true);
        // The link is replaced before the tree is shown, so from then on it is the slow tree that
        // moves the list.
        link.emplace(*slow, list);  // the list leaves the fixture's tree
        slow->show_all();
    }
    void TearDown() override {
        // The link refers to the tree, so it goes first, then the tree, and then what the base
        // class set up.
        link.reset();
        slow.reset();
        FolderViewsTest::TearDown();
    }

    // Holds for the whole test: a reading that is not yet in is not waited for, so moves are
    // finished later by the main loop.
    ReadingWait noWait;
    std::unique_ptr<qm::FolderTree> slow;
};

TEST_F(SlowFolderTreeTest, RootReadLaterStillReachesTheFolderAskedForMeanwhile) {
    make_folder(dir / "a");
    // Even the first reading hangs, so nothing but the root node itself can exist yet.
    Gate gate("/");
    make_tree(gate);
    EXPECT_EQ(slow->path(), "/") << "the root is there before its folders";

    slow->set_path(dir / "a");       // the start folder, asked for before the root is read
    ASSERT_TRUE(next_frame(*slow));  // the main loop turns while the root is unread
    EXPECT_TRUE(slow->moving_to_path());
    // While the move is pending, path still gives the node selected now and destination the folder
    // asked for.
    EXPECT_EQ(slow->path(), "/");
    EXPECT_EQ(slow->destination(), dir / "a") << "what a window closed now remembers";

    gate.open();
    ASSERT_TRUE(run_until([&] { return slow->path() == dir / "a"; }));
    EXPECT_FALSE(slow->moving_to_path());
    EXPECT_EQ(slow->destination(), dir / "a");
    EXPECT_EQ(list.folder(), dir / "a");
}

TEST_F(SlowFolderTreeTest, HungFolderKeepsTheWindowRunningAndALaterMoveWins) {
    make_folder(dir / "hung");
    make_folder(dir / "hung/inner");
    make_folder(dir / "other");
    Gate gate(dir / "hung");
    make_tree(gate);
    slow->set_path(dir.path());
    // The subfolders of the temporary folder have to be in before the next move, so that just the
    // hung folder holds it up.
    ASSERT_TRUE(run_until([&] { return slow->path() == dir.path() && !slow->reading(); }));

    slow->set_path(dir / "hung/inner");
    ASSERT_TRUE(next_frame(*slow));  // the main loop turns while the folder hangs
    ASSERT_TRUE(slow->moving_to_path());
    EXPECT_EQ(slow->path(), dir.path());

    EXPECT_EQ(slow->destination(), dir / "hung/inner");
    // Replaces the pending move, and needs no reading because the node for other is already there.
    slow->set_path(dir / "other");
    EXPECT_EQ(slow->path(), dir / "other") << "nodes already read are reached at once";
    EXPECT_EQ(slow->destination(), dir / "other");
    gate.open();
    // The late reading is let in completely, to show that it does not revive the replaced move and
    // pull the selection to hung/inner.
    ASSERT_TRUE(run_until([&] { return !slow->reading() && list.folder() == dir / "other"; }));
    EXPECT_EQ(slow->path(), dir / "other");
    EXPECT_EQ(list.folder(), dir / "other");

    slow->set_path(dir / "hung/inner");
    EXPECT_EQ(slow->path(), dir / "hung/inner") << "the late reading filled the node";
}

TEST_F(SlowFolderTreeTest, ManySubfoldersGoInASliceAtATimeInNameOrder) {
    const int count = 1500;  // several slices
    make_folder(dir / "big");
    for (int i = 0; i < count; ++i) make_folder(dir / ("big/f" + std::to_string(i)));
    // No folder has this name, as the paths read are absolute, so the gate holds nothing up.
    Gate gate("none");
    make_tree(gate);

    slow->set_path(dir / "big");
    ASSERT_TRUE(run_until([&] { return slow->path() == dir / "big" && !slow->reading(); }));
    std::vector<std::string> names = child_names(*slow, selected_path(*slow));
    // All 1500 must arrive, whichever slice they came in.
    ASSERT_EQ(names.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(names[0], "f0");
    EXPECT_EQ(names[9], "f9");
    // In plain text order f10 would come right after f1. Here it follows f9, and f1499 comes last.
    EXPECT_EQ(names[10], "f10") << "numbers by value";
    EXPECT_EQ(names.back(), "f1499");
}

TEST_F(SlowFolderTreeTest, MoveThroughAFolderOfManySubfoldersGoesOnAtOnce) {
    make_folder(dir / "big");
    for (int i = 0; i < 1500; ++i) make_folder(dir / ("big/f" + std::to_string(i)));
    make_folder(dir / "big/f700/inner");
    Gate gate("none");
    make_tree(gate);
    slow->set_path(dir.path());
    ASSERT_TRUE(run_until([&] { return !slow->reading(); }));
    // A reading that comes within the wait, however loaded the machine, is what this is about.
    ReadingWait inTime(std::chrono::seconds(10));

    // With the longer wait in force, the node wanted from the middle of big must be there when the
    // call returns, although the rest may still be missing.
    slow->set_path(dir / "big/f700/inner");
    EXPECT_EQ(slow->path(), dir / "big/f700/inner") << "not left for the slices of big";
    ASSERT_TRUE(run_until([&] { return !slow->reading(); }));
    Gtk::TreePath big = selected_path(*slow);
    // From inner, one step up gives f700 and the second gives big.
    big.up();
    big.up();
    // The slices that were left over must have filled in the rest, with f700 neither lost nor
    // entered twice.
    EXPECT_EQ(child_names(*slow, big).size(), 1500u);
}

}  // namespace
}  // namespace qmtest
