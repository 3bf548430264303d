// What the file list tells assistive technology, read from its accessible object as the
// AT-SPI bridge reads it: the rows as a table of cells, the cursor and the selection as a screen
// reader hears them, no signal per row while a folder is listed, the cells of rows that go
// left defunct rather than pointing at rows the view has let go of, and only the latest rows'
// cells kept while the cursor walks a long folder.
#include "FolderViewsFixture.h"

#include "support/GuiEvents.h"

#include <atk/atk.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace qmtest {
namespace {

using FileListAccessibleTest = FolderViewsTest;
using Names = std::vector<std::string>;

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Cell = std::unique_ptr<AtkObject, Unref>;

AtkObject* table_of(qm::FileList& list) { return list.view().get_accessible()->gobj(); }

Cell cell_at(qm::FileList& list, int row, int column) {
    return Cell(atk_table_ref_at(ATK_TABLE(table_of(list)), row, column));
}

// What a screen reader reads of a cell: its name, or its parts' (the name column's picture and
// text are cells of one cell).
std::string name_of(AtkObject* object) {
    const char* name = atk_object_get_name(object);
    std::string text = name ? name : "";
    for (int i = 0; text.empty() && i < atk_object_get_n_accessible_children(object); ++i) {
        Cell part(atk_object_ref_accessible_child(object, i));
        text = name_of(part.get());
    }
    return text;
}

bool has_state(AtkObject* object, AtkStateType state) {
    AtkStateSet* set = atk_object_ref_state_set(object);
    const bool has = atk_state_set_contains_state(set, state);
    g_object_unref(set);
    return has;
}

TEST_F(FileListAccessibleTest, TheRowsAreATableWhoseCellsSayWhatEachColumnShows) {
    for (const char* name : {"a.txt", "b.html", "c"}) write_file(dir / name, "xy");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());

    AtkObject* table = table_of(list);
    EXPECT_EQ(atk_object_get_role(table), ATK_ROLE_TABLE);
    EXPECT_TRUE(has_state(table, ATK_STATE_MANAGES_DESCENDANTS));
    ASSERT_EQ(atk_table_get_n_rows(ATK_TABLE(table)), 3);
    ASSERT_EQ(atk_table_get_n_columns(ATK_TABLE(table)), 4);
    // A header cell per column, then the rows' cells.
    EXPECT_EQ(atk_object_get_n_accessible_children(table), (3 + 1) * 4);
    EXPECT_STREQ(atk_table_get_column_description(ATK_TABLE(table), 1), "サイズ");
    EXPECT_EQ(name_of(cell_at(list, 1, 0).get()), "b.html");
    EXPECT_EQ(name_of(cell_at(list, 2, 0).get()), "c");
    EXPECT_EQ(name_of(cell_at(list, 0, 1).get()), qm::format_file_size(2));
}

TEST_F(FileListAccessibleTest, AScreenReaderHearsTheRowTheCursorMovesToAndTheSelection) {
    for (const char* name : {"a.txt", "b.html", "c"}) write_file(dir / name, "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    AtkObject* table = table_of(list);
    struct Heard {
        std::vector<std::string> descendants;
        int selections = 0;
    } heard;
    g_signal_connect(table, "active-descendant-changed",
                     G_CALLBACK(+[](AtkObject*, gpointer cell, Heard* h) {
                         h->descendants.push_back(name_of(ATK_OBJECT(cell)));
                     }),
                     &heard);
    g_signal_connect(table, "selection-changed",
                     G_CALLBACK(+[](AtkObject*, Heard* h) { ++h->selections; }), &heard);

    list.select_row(1);
    ASSERT_TRUE(run_until([&] { return !heard.descendants.empty(); }));
    EXPECT_EQ(heard.descendants, Names{"b.html"});
    EXPECT_GT(heard.selections, 0);
    EXPECT_TRUE(has_state(cell_at(list, 1, 0).get(), ATK_STATE_SELECTED));

    ASSERT_TRUE(make_active(window));
    list.view().grab_focus();
    send_key(window, GDK_KEY_Down);
    ASSERT_TRUE(run_until([&] { return heard.descendants.size() == 2; }));
    EXPECT_EQ(heard.descendants.back(), "c");
    Cell now = cell_at(list, 2, 0);
    EXPECT_TRUE(has_state(now.get(), ATK_STATE_SELECTED));
    EXPECT_TRUE(has_state(now.get(), ATK_STATE_FOCUSED));
    EXPECT_FALSE(has_state(cell_at(list, 1, 0).get(), ATK_STATE_SELECTED));
    g_signal_handlers_disconnect_by_data(table, &heard);
}

// GTK's own tells of every cell of every row added or removed: 10,000 signals here.
TEST_F(FileListAccessibleTest, ListingAFolderSendsNoSignalPerRow) {
    for (int i = 0; i < 2000; ++i) write_file(dir / ("f" + std::to_string(i)), "");
    make_folder(dir / "empty");
    list.set_folder(dir / "empty");
    ASSERT_TRUE(wait_loaded());
    AtkObject* table = table_of(list);
    int signals = 0;
    auto count = G_CALLBACK(+[](AtkObject*, guint, gpointer, int* n) { ++*n; });
    for (const char* name : {"children-changed", "row-inserted", "row-deleted"})
        g_signal_connect(table, name, count, &signals);

    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    ASSERT_EQ(list.row_count(), 2000);
    list.set_folder(dir / "empty");
    ASSERT_TRUE(wait_loaded());
    EXPECT_LT(signals, 10);
    g_signal_handlers_disconnect_by_data(table, &signals);
}

// A screen reader keeps the cells it was given; once their rows go, asking them anything must
// not reach into rows the view has freed.
TEST_F(FileListAccessibleTest, CellsOfRowsThatGoAreDefunctAndTheirPlacesNameTheRowsNowThere) {
    for (const char* name : {"a", "b", "c"}) write_file(dir / name, "");
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    list.select_row(1);
    Cell gone = cell_at(list, 1, 0), stays = cell_at(list, 2, 0);
    ASSERT_EQ(name_of(gone.get()), "b");

    std::filesystem::remove(dir / "b");
    ASSERT_TRUE(run_until([&] { return rows() == Names{"a", "c"}; }));
    EXPECT_TRUE(has_state(gone.get(), ATK_STATE_DEFUNCT));
    EXPECT_FALSE(has_state(gone.get(), ATK_STATE_SELECTED));
    EXPECT_EQ(name_of(cell_at(list, 1, 0).get()), "c");

    write_file(dir / "d", "");
    ASSERT_TRUE(run_until([&] { return rows() == Names{"a", "c", "d"}; }));
    EXPECT_EQ(name_of(cell_at(list, 2, 0).get()), "d");
    Cell before = cell_at(list, 2, 0);
    make_folder(dir / "other");
    list.set_folder(dir / "other");
    ASSERT_TRUE(wait_loaded());
    EXPECT_TRUE(has_state(before.get(), ATK_STATE_DEFUNCT));
    EXPECT_TRUE(has_state(stays.get(), ATK_STATE_DEFUNCT));
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(table_of(list))), 0);
}

// GTK would keep a cell for every row the cursor ever passed; the view keeps those of the
// latest rows only, and the cursor's own is always a live one.
TEST_F(FileListAccessibleTest, WalkingTheRowsKeepsTheCellsOfTheLatestOnly) {
    const int kept = static_cast<int>(qm::FileListView::kRowsWithCells);
    Names names;
    for (int i = 0; i < kept + 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", i);
        names.push_back(name);
        write_file(dir / name, "");
    }
    list.set_folder(dir.path());
    ASSERT_TRUE(wait_loaded());
    AtkObject* table = table_of(list);
    std::string heard;
    g_signal_connect(table, "active-descendant-changed",
                     G_CALLBACK(+[](AtkObject*, gpointer cell, std::string* h) {
                         *h = name_of(ATK_OBJECT(cell));
                     }),
                     &heard);
    auto walk_to = [&](int row) {
        list.select_row(row);
        return run_until([&] { return heard == names[row]; });
    };

    ASSERT_TRUE(walk_to(0));
    Cell first = cell_at(list, 0, 0);
    for (int row = 1; row < 10; ++row) ASSERT_TRUE(walk_to(row));
    EXPECT_FALSE(has_state(first.get(), ATK_STATE_DEFUNCT)) << "a recent row's cell is kept";

    for (int row = 10; row <= kept; ++row) ASSERT_TRUE(walk_to(row));
    EXPECT_TRUE(has_state(first.get(), ATK_STATE_DEFUNCT));
    Cell now = cell_at(list, kept, 0);
    EXPECT_FALSE(has_state(now.get(), ATK_STATE_DEFUNCT));
    EXPECT_TRUE(has_state(now.get(), ATK_STATE_SELECTED));
    EXPECT_EQ(name_of(now.get()), names[kept]);
    g_signal_handlers_disconnect_by_data(table, &heard);
}

}  // namespace
}  // namespace qmtest
