// The file list's answers to the user: selection changes reported as row changes, a
// double-click reported and nothing more, the context menu and renaming a file in place.
#include "folders/views/FileList.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "folders/FolderEntries.h"

namespace qm {
namespace {

Gtk::TreePath row_path(int row) {
    Gtk::TreePath path;
    path.push_back(row);
    return path;
}

}  // namespace

void FileList::select_row(int row) {
    if (row < 0 || row >= row_count()) return;
    view_.set_cursor(row_path(row));
}

void FileList::clear_selection() { view_.get_selection()->unselect_all(); }

void FileList::on_selection_changed() {
    guarded([&] {
        std::optional<int> now;
        GtkTreeModel* model = nullptr;
        GtkTreeIter iter;
        if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view_.gobj()), &model,
                                            &iter)) {
            now = row_of(model, &iter);
        }
        if (now == selected_) return;
        // The row that lost the selection is reported first, while none is selected.
        std::optional<int> before = std::exchange(selected_, std::nullopt);
        if (before) change_.emit(*before, FileList::RowChange::state);
        selected_ = now;
        if (now) change_.emit(*now, FileList::RowChange::state);
    });
}

bool FileList::on_button_press(GdkEventButton* event) {
    bool handled = false;
    guarded([&] {
        if (event->window != view_.get_bin_window()->gobj()) return;
        if (event->type == GDK_2BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
            dbl_click_.emit();
            handled = true;
        } else if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_SECONDARY) {
            handled = true;
            Gtk::TreePath path;
            if (!view_.get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y),
                                       path))
                return;
            int row = path.front();
            select_row(row);
            menu_.popup(reinterpret_cast<const GdkEvent*>(event), item_path(row),
                        [this, row] { start_rename(row); });
        }
    });
    return handled;
}

bool FileList::on_key_press(GdkEventKey* event) {
    if (event->keyval != GDK_KEY_F2 ||
        (event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK)))
        return false;
    guarded([&] {
        if (selected_) start_rename(*selected_);
    });
    return true;
}

bool FileList::on_popup_menu() {
    guarded([&] {
        if (!selected_) return;
        int row = *selected_;
        menu_.popup(nullptr, item_path(row), [this, row] { start_rename(row); });
    });
    return true;
}

void FileList::start_rename(int row) {
    if (row < 0 || row >= row_count()) return;
    // Editable only while asked for, so that a click on the selected row never renames it.
    name_cell_.property_editable() = true;
    view_.set_cursor(row_path(row), name_column_, name_cell_, true);
}

void FileList::on_edited(const Glib::ustring& pathText, const Glib::ustring& newName) {
    name_cell_.property_editable() = false;
    guarded([&] {
        Gtk::TreePath path(pathText);
        if (path.empty()) return;
        int row = path.front();
        if (row < 0 || row >= row_count()) return;
        FolderEntry& entry = rows_[static_cast<std::size_t>(row)];  // row < row_count()
        if (newName.empty() || newName.raw() == entry.shown_name) return;
        std::string newPath = rename_item(item_path(row), newName);
        entry.name = Glib::path_get_basename(newPath);
        entry.shown_name = display_file_name(entry.name);
        GtkTreeIter iter;
        if (gtk_tree_model_get_iter(GTK_TREE_MODEL(store_.get()), &iter, path.gobj()))
            gtk_tree_model_row_changed(GTK_TREE_MODEL(store_.get()), path.gobj(), &iter);
        // In its sorted place, where the watch's report of the new name will look for it.
        change_.emit(move_to_sorted_place(row), FileList::RowChange::text);
    });
}

}  // namespace qm
