#pragma once
// The file list's view: a Gtk::TreeView whose accessible object is GTK's own for tree views,
// told of rows in its own way. Registered with the view, that object has five signals sent per
// row added or removed, one per cell and one for the row, which costs the window more than the
// rows themselves and, with a screen reader listening, stalls it for a tenth of a second at
// 100,000 rows; AT-SPI drops those signals anyway for a table that manages its descendants, as
// this one says it does. Here it still answers every question about rows and cells, from the
// view's rows as they are; it forgets the cells it has made before any row goes, and tells of the
// cursor and the selection from the view's signals.

#include <gtkmm.h>

#include <cstddef>
#include <unordered_set>

namespace qm {

class FileListView : public Gtk::TreeView {
public:
    FileListView();
    ~FileListView() override;

    // Shows `model` in place of the current one; the view's model is set only through here, so
    // that the accessible object hears of a row going before the view lets go of it.
    void show_model(GtkTreeModel* model);

    // GTK keeps every cell it made until its row goes: walking a long folder row by row kept
    // some 1 KB for each row passed. The cells are forgotten once this many rows have them: far
    // more than a screenful, for a screen reader that reads the rows about the cursor.
    static constexpr std::size_t kRowsWithCells = 256;

protected:
    Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;

private:
    static void on_row_deleted(GtkTreeModel*, GtkTreePath*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    // After the cursor (or with `selection` the selection) moved.
    void tell_later(bool selection);
    void tell_cursor();
    void tell_selection();

    // Rows of `model` (none with null) are heard of before they go.
    void hear_rows_going(GtkTreeModel* model);
    // Once the view is going: the accessible object stands for nothing any more.
    void let_go_of_accessible();
    // Whether the accessible object exists and still stands for this view.
    bool in_use();
    // The accessible cells made so far go (assistive technology sees them gone) before their
    // rows may; cells are made again on request.
    void forget_cells();
    // The cell of `row` in the column that has the keyboard's focus, made if need be.
    Glib::RefPtr<Atk::Object> focus_cell(int row);

    Glib::RefPtr<Atk::Object> accessible_;
    Glib::RefPtr<Atk::Object> focused_, selected_;
    std::unordered_set<int> rows_with_cells_;  // made since the cells were last forgotten
    GtkTreeModel* model_ = nullptr;
    gulong row_deleted_ = 0;
    sigc::connection cursor_changed_, selection_changed_, telling_;
    bool cursor_moved_ = false, selection_moved_ = false;
    bool gone_ = false;
};

}  // namespace qm
