// The editor's event handlers. They have no catch-all: an error ends the handler and reaches
// the application's error hook through gtkmm's signal dispatch.
#include "favorites/PathForm.h"

#include "favorites/FavoritesRules.h"
#include "platform/TextCompare.h"
#include "favorites/FavoritesStore.h"
#include "platform/MessageDialog.h"
#include "platform/ScrollBarMetrics.h"

namespace qm {
namespace {

constexpr int kEntriesWithoutScrolling = 10;

}  // namespace

// AppendFolder leaves the column width alone, so it is worked out here for however many entries
// were put in before showing.
void TPathForm::FormShow() { SetColumnWidthFor(FolderCount()); }

void TPathForm::btnAddClick() {
    if (FolderCount() >= kMaxFavoriteFolders) {
        MessageDlg(this, kFolderLimitMessage, MsgKind::Warning, MsgButtons::OK);
        return;
    }
    std::optional<std::string> chosen = pickFolder_(*this);
    if (!chosen) return;
    for (const std::string& folder : Folders()) {
        if (SameTextIgnoringCase(*chosen, folder)) {
            MessageDlg(this, DuplicateFolderMessage(*chosen), MsgKind::Warning, MsgButtons::OK);
            return;
        }
    }
    // Going from 10 entries to 11 is the one step here that changes the width rule's case, and the
    // width is set before the eleventh row arrives.
    if (FolderCount() == kEntriesWithoutScrolling) SetColumnWidthFor(kEntriesWithoutScrolling + 1);
    AppendFolder(*chosen);
}

void TPathForm::btnDeleteClick() {
    auto selected = lstPath.get_selection()->get_selected();
    if (!selected) return;
    std::string path = selected->get_value(columns_.path);
    if (MessageDlg(this, DeleteFolderQuestion(path), MsgKind::Confirmation, MsgButtons::YesNo) !=
        MsgResult::Yes) {
        return;
    }
    // The selection is fetched again after the question instead of trusting the earlier iterator,
    // and nothing is erased if it has gone.
    selected = lstPath.get_selection()->get_selected();
    if (!selected) return;
    WithoutSelection([&] { store_->erase(selected); });
    if (FolderCount() == kEntriesWithoutScrolling) SetColumnWidthFor(kEntriesWithoutScrolling);
}

// Moves by copying: the path is inserted one place higher, which pushes the original to i + 1,
// where it is erased. With A B C and i = 2, the list becomes A C B C, then A C B, and entry 1 is
// selected.
void TPathForm::btnUpClick() {
    std::optional<int> i = SelectedEntry();
    if (!i || *i == 0) return;
    std::string path = Entry(*i)->get_value(columns_.path);
    WithoutSelection([&] {
        InsertFolder(*i - 1, path);
        store_->erase(Entry(*i + 1));
    });
    // Selected outside WithoutSelection, so that SelectionChanged hears it and updates the move
    // buttons.
    lstPath.get_selection()->select(Entry(*i - 1));
}

// The copy goes in at i + 2, past the next entry, and the original is still at i. With A B C and i
// = 0, the list becomes A B A C, then B A C. For the last entry but one, i + 2 equals the count
// and InsertFolder appends.
void TPathForm::btnDownClick() {
    std::optional<int> i = SelectedEntry();
    if (!i || *i == FolderCount() - 1) return;
    std::string path = Entry(*i)->get_value(columns_.path);
    WithoutSelection([&] {
        InsertFolder(*i + 2, path);
        store_->erase(Entry(*i));
    });
    lstPath.get_selection()->select(Entry(*i + 1));
}

// The move buttons follow the entry whose selection changed: when the selection is cleared,
// that is the entry that lost it.
void TPathForm::lstPathChange(int entry) {
    btnUp.set_sensitive(entry > 0);
    btnDown.set_sensitive(entry < FolderCount() - 1);
}

// A row reference follows its row when others are inserted or erased, so a cleared selection still
// yields the current position of the entry that lost it. The reference is dropped after one use,
// and is invalid once its row is erased.
void TPathForm::SelectionChanged() {
    if (quietSelection_) return;
    if (auto selected = lstPath.get_selection()->get_selected()) {
        Gtk::TreeModel::Path path = store_->get_path(selected);
        lastSelected_ = Gtk::TreeRowReference(store_, path);
        lstPathChange(path[0]);
    } else if (lastSelected_ && lastSelected_.is_valid()) {
        int entry = lastSelected_.get_path()[0];
        lastSelected_ = Gtk::TreeRowReference();
        lstPathChange(entry);
    }
}

void TPathForm::SetColumnWidthFor(int entries) {
    // Before the first layout the list is as wide as designed.
    int outer = lstPathFrame.get_allocated_width();
    // GTK reports a width of 1 until a widget is first allocated; the requested width, 445 from
    // kList, stands in until then.
    if (outer <= 1) {
        int height = 0;
        lstPathFrame.get_size_request(outer, height);
    }
    pathColumn_.set_fixed_width(PathColumnWidth(outer, entries, VerticalScrollBarWidth()));
}

}  // namespace qm
