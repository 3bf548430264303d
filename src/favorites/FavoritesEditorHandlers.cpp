// The editor's event handlers. They have no catch-all: an error ends the handler and reaches
// the application's error hook through gtkmm's signal dispatch.
#include "favorites/FavoritesEditor.h"

#include "base/Text.h"
#include "favorites/FavoritesRules.h"
#include "favorites/FavoritesStore.h"
#include "favorites/ScrollBarMetrics.h"
#include "widgets/MessageDialog.h"

namespace qm {
namespace {

// Matches the ten-row limit in path_column_width: from the eleventh entry on, the column gives up
// room for a vertical scroll bar.
constexpr int kEntriesWithoutScrolling = 10;

}  // namespace

// Adding and deleting adjust the width only where the count crosses ten, so the width for the
// initial number of entries has to be set here.
void FavoritesEditor::on_editor_show() { set_column_width_for(folder_count()); }

void FavoritesEditor::add_folder() {
    if (folder_count() >= kMaxFavoriteFolders) {
        run_message_dialog(this, kFolderLimitMessage, MessageKind::warning, MessageButtons::ok);
        return;
    }
    std::optional<std::string> chosen = pick_folder_(*this);
    if (!chosen) return;
    for (const std::string& folder : folders()) {
        if (same_text_ignoring_case(*chosen, folder)) {
            run_message_dialog(this, duplicate_folder_message(*chosen), MessageKind::warning,
                               MessageButtons::ok);
            return;
        }
    }
    // The count is still the one before the append: 10 means the eleventh entry is about to
    // arrive, so the column is narrowed first.
    if (folder_count() == kEntriesWithoutScrolling)
        set_column_width_for(kEntriesWithoutScrolling + 1);
    append_folder(*chosen);
}

void FavoritesEditor::delete_folder() {
    auto selected = folder_list.get_selection()->get_selected();
    if (!selected) return;
    std::string path = selected->get_value(columns_.path);
    if (run_message_dialog(this, delete_folder_question(path), MessageKind::confirmation,
                           MessageButtons::yes_no) != MessageAnswer::yes) {
        return;
    }
    // The selection is looked up again once the question is answered; if nothing is selected by
    // then, nothing is deleted.
    selected = folder_list.get_selection()->get_selected();
    if (!selected) return;
    without_selection([&] { store_->erase(selected); });
    if (folder_count() == kEntriesWithoutScrolling) set_column_width_for(kEntriesWithoutScrolling);
}

void FavoritesEditor::move_folder_up() {
    std::optional<int> i = selected_entry();
    if (!i || *i == 0) return;
    std::string path = row_at(*i)->get_value(columns_.path);
    // The move inserts a copy and then erases the original. For entry 3 the copy goes in at 2,
    // which pushes the original to 4, and that row is erased.
    without_selection([&] {
        insert_folder(*i - 1, path);
        store_->erase(row_at(*i + 1));
    });
    // Selecting outside without_selection lets the selection handler run, so the move buttons
    // follow the new position.
    folder_list.get_selection()->select(row_at(*i - 1));
}

void FavoritesEditor::move_folder_down() {
    std::optional<int> i = selected_entry();
    if (!i || *i == folder_count() - 1) return;
    std::string path = row_at(*i)->get_value(columns_.path);
    // For entry 3 the copy goes in at 5 and the original, still at 3, is erased, which leaves the
    // copy at 4. For the last entry but one, the insert position equals the count, which is the
    // end of the list.
    without_selection([&] {
        insert_folder(*i + 2, path);
        store_->erase(row_at(*i));
    });
    folder_list.get_selection()->select(row_at(*i + 1));
}

// The move buttons follow the entry whose selection changed: when the selection is cleared,
// that is the entry that lost it.
void FavoritesEditor::follow_selected_entry(int entry) {
    up_button.set_sensitive(entry > 0);
    down_button.set_sensitive(entry < folder_count() - 1);
}

// A row reference keeps pointing at its row while others come and go, so a cleared selection can
// still be traced to the entry's current position. If that row is gone, the buttons stay as they
// are.
void FavoritesEditor::on_folder_list_selection_changed() {
    if (quiet_selection_) return;
    if (auto selected = folder_list.get_selection()->get_selected()) {
        Gtk::TreeModel::Path path = store_->get_path(selected);
        last_selected_ = Gtk::TreeRowReference(store_, path);
        follow_selected_entry(path[0]);
    } else if (last_selected_ && last_selected_.is_valid()) {
        int entry = last_selected_.get_path()[0];
        last_selected_ = Gtk::TreeRowReference();
        follow_selected_entry(entry);
    }
}

void FavoritesEditor::set_column_width_for(int entries) {
    // Before the first layout the list has its drawn width.
    int outer = folder_list_frame.get_allocated_width();
    // GTK reports a width of 1 for a widget that has had no layout yet, so the requested width is
    // used instead.
    if (outer <= 1) {
        int height = 0;
        folder_list_frame.get_size_request(outer, height);
    }
    path_column_.set_fixed_width(path_column_width(outer, entries, vertical_scroll_bar_width()));
}

}  // namespace qm
