// The file list's answers to the user: selection changes reported as row changes, a
// double-click reported and nothing more, the context menu and renaming a file in place.
#include "platform/ShellListView.h"

#include "platform/Errors.h"
#include "platform/FolderEntries.h"

namespace qm {
namespace {

// The list is flat, so a path is a single index: row 7 is the path "7".
Gtk::TreePath RowPath(int row) {
    Gtk::TreePath path;
    path.push_back(row);
    return path;
}

}  // namespace

// Moving the cursor selects the row too, so a real change is reported through OnSelectionChanged.
void TShellListView::SelectRow(int row) {
    if (row < 0 || row >= RowCount()) return;
    view_.set_cursor(RowPath(row));
}

void TShellListView::ClearSelection() { view_.get_selection()->unselect_all(); }

// GTK may send "changed" when the selection is the same as before, so the row is compared with
// selected_ and a repeat is dropped. Going from row 3 to row 5 emits 3 while selected_ is empty,
// then 5 once selected_ is 5, so a handler that looks at the selection finds it in step with the
// report.
void TShellListView::OnSelectionChanged() {
    Guarded([&] {
        std::optional<int> now;
        GtkTreeModel* model = nullptr;
        GtkTreeIter iter;
        if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view_.gobj()), &model, &iter)) {
            int row = -1;
            gtk_tree_model_get(model, &iter, 0, &row, -1);
            now = row;
        }
        if (now == selected_) return;
        // The row that lost the selection is reported first, while none is selected.
        std::optional<int> before = std::exchange(selected_, std::nullopt);
        if (before) change_.emit(*before, ctState);
        selected_ = now;
        if (now) change_.emit(*now, ctState);
    });
}

bool TShellListView::OnButtonPress(GdkEventButton* event) {
    bool handled = false;
    Guarded([&] {
        // Event coordinates are relative to the window that got the event, and get_path_at_pos
        // expects those of the bin window, which holds the rows.
        if (event->window != view_.get_bin_window()->gobj()) return;
        if (event->type == GDK_2BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
            dblClick_.emit();
            handled = true;
        } else if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_SECONDARY) {
            // Set before the row is looked up, so a right click below the last row is used up as
            // well, without a menu.
            handled = true;
            Gtk::TreePath path;
            if (!view_.get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y), path)) return;
            int row = path.front();
            // Selected first, so that the row the menu acts on is the one highlighted. The
            // callback carries a copy of the row number, which StartRename checks against
            // RowCount() again.
            SelectRow(row);
            menu_.Popup(reinterpret_cast<const GdkEvent*>(event), ItemPath(row), [this, row] { StartRename(row); });
        }
    });
    return handled;
}

// Only Control, Shift and Alt rule the key out; lock keys in the state do not matter. F2 is used
// up even when no row is selected.
bool TShellListView::OnKeyPress(GdkEventKey* event) {
    if (event->keyval != GDK_KEY_F2 || (event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK)))
        return false;
    Guarded([&] {
        if (selected_) StartRename(*selected_);
    });
    return true;
}

bool TShellListView::OnPopupMenu() {
    Guarded([&] {
        if (!selected_) return;
        int row = *selected_;
        menu_.Popup(nullptr, ItemPath(row), [this, row] { StartRename(row); });
    });
    return true;
}

void TShellListView::StartRename(int row) {
    if (row < 0 || row >= RowCount()) return;
    // Editable only while asked for, so that a click on the selected row never renames it.
    nameCell_.property_editable() = true;
    // The last argument starts editing at once, which works only on an editable cell; the property
    // therefore has to be set before.
    view_.set_cursor(RowPath(row), nameColumn_, nameCell_, true);
}

void TShellListView::OnEdited(const Glib::ustring& pathText, const Glib::ustring& newName) {
    // Switched off ahead of every early return and of a rename that fails.
    nameCell_.property_editable() = false;
    Guarded([&] {
        Gtk::TreePath path(pathText);
        if (path.empty()) return;
        int row = path.front();
        if (row < 0 || row >= RowCount()) return;
        TFolderEntry& entry = rows_[static_cast<std::size_t>(row)];  // row < RowCount()
        // Compared with the shown name, because that is what the editor was filled with. For a
        // file whose shown and real names differ, leaving the text alone must not rename it.
        if (newName.empty() || newName.raw() == entry.shownName) return;
        std::string newPath = RenameShellItem(ItemPath(row), newName);
        // The name comes from the path that the rename returned, not from the typed text. If the
        // rename throws, this is never reached and the row keeps its old name.
        entry.name = Glib::path_get_basename(newPath);
        entry.shownName = ShownFileName(entry.name);
        GtkTreeIter iter;
        // The store's row number has not changed, so GTK must be told to draw the row again. The
        // row keeps its place; nothing is sorted anew.
        if (gtk_tree_model_get_iter(GTK_TREE_MODEL(store_.get()), &iter, path.gobj()))
            gtk_tree_model_row_changed(GTK_TREE_MODEL(store_.get()), path.gobj(), &iter);
        change_.emit(row, ctText);
    });
}

}  // namespace qm
