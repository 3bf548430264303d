/*
 * Checks the folder tree, and the list that follows it, on real folders made inside the fixture's
 * temporary folder. SetPath reads and expands the nodes on the way down and selects the last one,
 * and the results are checked right after it without waiting. Rows are addressed by Gtk::TreePath,
 * a position that SelectedPath looks up afresh, since renaming can move a node. Tests that aim the
 * pointer at a cell drain the main loop first.
 */
#include "ShellViewsFixture.h"

#include <unistd.h>

namespace qmtest {
namespace {

using ShellTree = ShellViews;

// Gives an empty path when no node is selected. The result is a plain position, not a reference to
// the node, so it goes stale once nodes move.
Gtk::TreePath SelectedPath(qm::TShellTreeView& tree) {
    Gtk::TreeIter node = tree.View().get_selection()->get_selected();
    return node ? tree.View().get_model()->get_path(node) : Gtk::TreePath();
}

// Hands text to the tree's name cell as if the user had finished editing a node's caption.
void FinishEditing(qm::TShellTreeView& tree, const Gtk::TreePath& node, const std::string& text) {
    std::vector<Gtk::CellRenderer*> cells = tree.View().get_column(0)->get_cells();
    g_signal_emit_by_name(cells.back()->gobj(), "edited", node.to_string().c_str(), text.c_str());
}

TEST_F(ShellTree, BuiltWithTheRootSelectedAndExpandedAndTheListOnIt) {
    EXPECT_EQ(tree.Path(), "/");
    EXPECT_TRUE(tree.View().row_expanded(Gtk::TreePath("0")));
    EXPECT_EQ(list.Folder(), "/");
}

struct TTreePathCase {
    const char* name;
    std::string path;      // below the temporary folder, "." meaning the folder itself
    std::string selected;  // below the temporary folder; empty: no node selected
    // True passes path as it stands, to be resolved against the current folder; false puts the
    // temporary folder in front.
    bool relative = false;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const TTreePathCase& c, std::ostream* out) { *out << c.name; }

std::string CaseName(const ::testing::TestParamInfo<TTreePathCase>& info) { return info.param.name; }

class ShellTreePath : public ShellViews, public ::testing::WithParamInterface<TTreePathCase> {};

TEST_P(ShellTreePath, SelectsTheFolderOwnNodeOrNone) {
    const TTreePathCase& c = GetParam();
    MakeFolder(dir / "a");
    MakeFolder(dir / "a/b");
    MakeFolder(dir / "a/b/c");
    MakeFolder(dir / ".hidden");
    WriteFile(dir / "a/file.txt", "x");
    std::string cwd = g_get_current_dir();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);

    tree.SetPath(c.relative ? c.path : dir / c.path);
    // Put back right after the call, before the results are checked, as the current folder belongs
    // to the whole process.
    ASSERT_EQ(::chdir(cwd.c_str()), 0);

    if (c.selected.empty()) {
        EXPECT_FALSE(tree.HasSelection());
        EXPECT_EQ(tree.Path(), "");
        EXPECT_EQ(list.Folder(), "/") << "with no node selected the list keeps its folder";
        return;
    }
    std::string expected = c.selected == "." ? dir.path() : dir / c.selected;
    EXPECT_EQ(tree.Path(), expected);
    EXPECT_EQ(list.Folder(), expected);
    // Every node on the way down, the folder's own included, is expanded one level.
    Gtk::TreePath node = SelectedPath(tree);
    // Climbs from the selected node to the root, ending when the path is empty. A folder without
    // subfolders, such as a/b/c, cannot be expanded, so having no children counts too.
    for (Gtk::TreePath above = node; above.size() > 0; above.up())
        EXPECT_TRUE(tree.View().row_expanded(above) || tree.View().get_model()->get_iter(above)->children().empty())
            << above.to_string();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShellTreePath,
    ::testing::Values(TTreePathCase{"DeepBelowCollapsedNodes", "a/b/c", "a/b/c"},
                      TTreePathCase{"HiddenFolder", ".hidden", ".hidden"},
                      TTreePathCase{"TrailingSlashAndDots", "a/./b/../b/", "a/b"},
                      TTreePathCase{"FileHasNoNode", "a/file.txt", ""},
                      TTreePathCase{"Relative", "a/b", "a/b", true},
                      TTreePathCase{"EmptyIsTheCurrentFolder", "", ".", true}),
    CaseName);

TEST_F(ShellTree, MissingPathThrowsNamingItAndChangesNothing) {
    tree.SetPath(dir.path());
    const std::string missing = dir / "missing/folder";
    try {
        tree.SetPath(missing);
        FAIL() << "no error";
    } catch (const qm::EInvalidPath& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
    EXPECT_EQ(tree.Path(), dir.path());
    EXPECT_EQ(list.Folder(), dir.path());
}

TEST_F(ShellTree, TheSelectedFolderAgainDoesNothing) {
    MakeFolder(dir / "a");
    tree.SetPath(dir.path());
    // Collapsed on purpose: had the second SetPath done its usual work, it would have expanded the
    // node again.
    tree.View().collapse_row(SelectedPath(tree));
    int changes = 0;
    tree.signal_selection_changed().connect([&] { ++changes; });
    tree.SetPath(dir.path());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(tree.View().row_expanded(SelectedPath(tree)));
}

TEST_F(ShellTree, ChildrenAreReadOnFirstExpansionAndNeverWatched) {
    MakeFolder(dir / "a");
    tree.SetPath(dir.path());  // reads the folder's subfolders, not yet those of "a"
    MakeFolder(dir / "late");
    // Made before the children of "a" are read, unlike "late", whose parent has been read already.
    MakeFolder(dir / "a/new");

    tree.SetPath(dir / "late");
    EXPECT_FALSE(tree.HasSelection()) << "a folder made after its parent was read has no node";
    tree.SetPath(dir / "a/new");
    EXPECT_EQ(tree.Path(), dir / "a/new");
}

TEST_F(ShellTree, SymbolicLinkLoopIsFollowedOnlyAsFarAsAsked) {
    MakeFolder(dir / "a");
    // The link points from "a" back to the temporary folder, so a/up/a is "a" once more and the
    // tree could go down without end. Path keeps the links as asked and does not shorten them.
    ASSERT_EQ(::symlink("..", (dir / "a/up").c_str()), 0);
    tree.SetPath(dir / "a/up/a/up/a");
    EXPECT_EQ(tree.Path(), dir / "a/up/a/up/a");
}

TEST_F(ShellTree, ExpandSelectedExpandsOneLevel) {
    MakeFolder(dir / "a");
    MakeFolder(dir / "a/b");
    MakeFolder(dir / "a/b/c");
    tree.SetPath(dir / "a");
    Gtk::TreePath node = SelectedPath(tree);
    tree.View().collapse_row(node);
    tree.ExpandSelected();
    tree.ScrollSelectedIntoView();
    EXPECT_TRUE(tree.View().row_expanded(node));
    // The first child is "b", which holds "c" and so would show as expanded if more than one level
    // were opened.
    Gtk::TreePath child = node;
    child.push_back(0);
    EXPECT_FALSE(tree.View().row_expanded(child));
}

TEST_F(ShellTree, CollapsingAnAncestorSelectsIt) {
    MakeFolder(dir / "a");
    tree.SetPath(dir / "a");
    // Hides the selected node under the closed root, so the selection moves up to the row that was
    // collapsed.
    tree.View().collapse_row(Gtk::TreePath("0"));
    EXPECT_EQ(tree.Path(), "/");
    EXPECT_EQ(list.Folder(), "/");
}

TEST_F(ShellTree, RenameMovesTheListAlongAndARefusalReachesTheErrorHook) {
    MakeFolder(dir / "x");
    MakeFolder(dir / "y");
    tree.SetPath(dir / "x");

    FinishEditing(tree, SelectedPath(tree), "y");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find(dir / "x"), std::string::npos) << reported[0];
    EXPECT_EQ(tree.Path(), dir / "x");

    FinishEditing(tree, SelectedPath(tree), "z");
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(qm::DirectoryExists(dir / "z"));
    EXPECT_EQ(tree.Path(), dir / "z");
    EXPECT_EQ(list.Folder(), dir / "z");
    // Looked up again after the rename: "x" stood at index 0, before "y"; as "z" it comes second,
    // at index 1.
    Gtk::TreePath renamed = SelectedPath(tree);
    EXPECT_EQ(renamed[renamed.size() - 1], 1) << "the node moves to its place by name, after \"y\"";
}

TEST_F(ShellTree, RightClickOpensTheMenuWithoutMovingTheSelection) {
    MakeFolder(dir / "a");
    MakeFolder(dir / "b");
    tree.SetPath(dir.path());
    Drain();
    Gtk::TreePath selected = SelectedPath(tree);
    Gtk::TreePath child = selected;
    child.push_back(1);  // "b"
    Gdk::Rectangle cell;
    // Needs a finished layout, hence the Drain above.
    tree.View().get_cell_area(child, *tree.View().get_column(0), cell);

    Press(tree.View(), cell.get_x() + cell.get_width() / 2.0, cell.get_y() + cell.get_height() / 2.0,
          GDK_BUTTON_SECONDARY);

    EXPECT_EQ(tree.Path(), dir.path());
    // The widget owns this list, so it is not freed here.
    GList* menus = gtk_menu_get_for_attach_widget(GTK_WIDGET(tree.View().gobj()));
    ASSERT_NE(menus, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(menus->data)));
    gtk_menu_popdown(GTK_MENU(menus->data));
}

TEST_F(ShellTree, ArrowClickTogglesTheNodeWithoutSelectingIt) {
    MakeFolder(dir / "a");
    MakeFolder(dir / "a/inner");
    tree.SetPath(dir.path());
    Drain();
    Gtk::TreePath a = SelectedPath(tree);
    a.push_back(0);
    Gtk::TreeViewColumn& column = *tree.View().get_column(0);
    Gdk::Rectangle cell;
    tree.View().get_cell_area(a, column, cell);
    int start = 0, width = 0;
    // The first renderer of the column is the arrow; its offset and width give the x of its
    // middle.
    ASSERT_TRUE(column.get_cell_position(*column.get_cells().front(), start, width));
    const double x = cell.get_x() + start + width / 2.0, y = cell.get_y() + cell.get_height() / 2.0;

    Press(tree.View(), x, y, GDK_BUTTON_PRIMARY);
    EXPECT_TRUE(tree.View().row_expanded(a));
    Press(tree.View(), x, y, GDK_BUTTON_PRIMARY);
    // The second click of a double click arrives as a plain press followed by a double press. If
    // that last event toggled too, the node would end up expanded.
    Press(tree.View(), x, y, GDK_BUTTON_PRIMARY, GDK_2BUTTON_PRESS);
    EXPECT_FALSE(tree.View().row_expanded(a)) << "the second click of a double click only collapses";
    EXPECT_EQ(tree.Path(), dir.path());
}

}  // namespace
}  // namespace qmtest
