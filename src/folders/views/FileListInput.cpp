// The file list's answers to the user: selection changes reported as row changes, a
// double-click reported and nothing more, the context menu and renaming a file in place.
#include "folders/views/FileList.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "folders/PathRules.h"
#include "folders/reading/FolderEntries.h"

#include <algorithm>

namespace qm {
namespace {

Gtk::TreePath row_path(int row) {
    Gtk::TreePath path;
    path.push_back(row);
    return path;
}

// Characters of a name before its extension; a name that is all extension (".profile") has none
// to leave out.
int characters_before_extension(const std::string& name) {
    std::size_t cut = name.size() - extension(name).size();
    if (cut == 0) cut = name.size();
    return static_cast<int>(g_utf8_strlen(name.data(), static_cast<gssize>(cut)));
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
        // An empty row for an item still being read stands for nothing.
        if (now && *now >= row_count()) now.reset();
        if (now == selected_) return;
        // The row that lost the selection is reported first, while none is selected.
        std::optional<int> before = std::exchange(selected_, std::nullopt);
        if (before) change_.emit(*before, FileList::RowChange::state);
        selected_ = now;
        if (now) change_.emit(*now, FileList::RowChange::state);
    });
}

bool FileList::on_view_button_press(GdkEventButton* event) {
    bool handled = false;
    guarded([&] {
        if (event->window != view_.get_bin_window()->gobj()) return;
        if (event->type == GDK_2BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
            activate_.emit();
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

bool FileList::on_view_key_press(GdkEventKey* event) {
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    // Ctrl+C copies the file itself, as in a file manager.
    if (modifiers == GDK_CONTROL_MASK &&
        (gdk_keyval_to_lower(event->keyval) == GDK_KEY_c || event->keyval == GDK_KEY_Insert)) {
        guarded([&] { copy_items_to_clipboard(selected_paths()); });
        return true;
    }
    if (modifiers != 0) return false;
    bool handled = false;
    switch (event->keyval) {
    case GDK_KEY_F2:
        guarded([&] {
            if (selected_) start_rename(*selected_);
        });
        return true;
    // Enter opens the item as a double-click does.
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        guarded([&] {
            if (selected_) activate_.emit();
        });
        return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return step_from_unselected_cursor(-1);
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return step_from_unselected_cursor(1);
    default: return handled;
    }
}

// With the selection cleared (a followed web shortcut clears it), GTK's first Up or Down would
// only select the cursor's row again; the keyboard moves on from it instead.
bool FileList::step_from_unselected_cursor(int step) {
    bool handled = false;
    guarded([&] {
        if (selected_) return;
        Gtk::TreePath cursor;
        Gtk::TreeViewColumn* column = nullptr;
        view_.get_cursor(cursor, column);
        if (cursor.empty()) return;
        const int row = std::clamp(cursor.front() + step, 0, row_count() - 1);
        select_row(row);
        handled = true;
    });
    return handled;
}

// Shift+F10 and the Menu key: the menu opens beside the chosen row, not at the pointer.
bool FileList::on_view_popup_menu() {
    guarded([&] {
        if (!selected_) return;
        int row = *selected_;
        Gdk::Rectangle cell;
        view_.get_cell_area(row_path(row), name_column_, cell);
        int x = 0, y = 0;
        view_.convert_bin_window_to_widget_coords(cell.get_x(), cell.get_y(), x, y);
        menu_.popup_at(view_, Gdk::Rectangle(x, y, cell.get_width(), cell.get_height()),
                       item_path(row), [this, row] { start_rename(row); });
    });
    return true;
}

void FileList::on_view_drag_data_get(const Glib::RefPtr<Gdk::DragContext>&,
                                     Gtk::SelectionData& data, guint, guint) {
    guarded([&] {
        const std::string uris = uri_list(selected_paths());
        if (!uris.empty())
            data.set("text/uri-list", 8, reinterpret_cast<const guint8*>(uris.data()),
                     static_cast<int>(uris.size()));
    });
}

void FileList::start_rename(int row) {
    if (row < 0 || row >= row_count()) return;
    // Editable only while asked for, so that a click on the selected row never renames it.
    name_cell_.property_editable() = true;
    view_.set_cursor(row_path(row), name_column_, name_cell_, true);
    // The entry selects the whole name as it takes the focus; the name without its extension
    // is what a rename usually changes.
    if (auto* entry = dynamic_cast<Gtk::Entry*>(view_.get_focus_child()))
        entry->select_region(0, characters_before_extension(entry->get_text()));
}

void FileList::on_name_cell_edited(const Glib::ustring& pathText, const Glib::ustring& newName) {
    name_cell_.property_editable() = false;
    bool renamed = false;
    guarded([&] {
        Gtk::TreePath path(pathText);
        if (path.empty()) return;
        int row = path.front();
        if (row < 0 || row >= row_count()) return;
        FolderEntry& entry =
            folder_.rows().entries()[static_cast<std::size_t>(row)];  // row < row_count()
        if (newName.empty() || newName.raw() == entry.shown_name) return;
        std::string newPath = rename_item(item_path(row), newName);
        entry.name = Glib::path_get_basename(newPath);
        entry.shown_name = display_file_name(entry.name);
        model_.changed(row);
        // In its sorted place, where the watch's report of the new name will look for it.
        change_.emit(move_to_sorted_place(row), FileList::RowChange::text);
        renamed = true;
    });
    // The name's entry has gone, and with it the focus; after a refusal's box nothing has it.
    if (!renamed) view_.grab_focus();
}

}  // namespace qm
