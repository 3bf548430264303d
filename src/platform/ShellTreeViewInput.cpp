// The folder tree's answers to the mouse and the keyboard: the arrows, the context menu and
// renaming a folder in place.
#include "platform/ShellTreeView.h"

#include "platform/Errors.h"
#include "platform/FolderEntries.h"
#include "platform/ShellListView.h"

namespace qm {

bool TShellTreeView::OnButtonPress(GdkEventButton* event) {
    bool handled = false;
    Guarded([&] {
        if (event->window != view_.get_bin_window()->gobj()) return;
        bool single = event->type == GDK_BUTTON_PRESS;
        Gtk::TreePath path;
        if (!view_.get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y), path)) {
            handled = event->button == GDK_BUTTON_SECONDARY;
            return;
        }
        if (event->button == GDK_BUTTON_SECONDARY && single) {
            // The menu is for the node under the pointer; the selection stays where it is.
            ShowMenu(reinterpret_cast<const GdkEvent*>(event), store_->get_iter(path));
            handled = true;
        } else if (event->button == GDK_BUTTON_PRIMARY && OnArrow(event, path)) {
            // Each click on an arrow toggles once; a double click is two clicks, not an activation.
            if (single) Toggle(path);
            handled = true;
        }
    });
    return handled;
}

bool TShellTreeView::OnArrow(const GdkEventButton* event, const Gtk::TreePath& path) {
    Gtk::TreeIter node = store_->get_iter(path);
    if (IsTopNode(node) || node->children().empty()) return false;
    Gdk::Rectangle cells;
    view_.get_cell_area(path, column_, cells);
    int start = 0, width = 0;
    if (!column_.get_cell_position(arrowCell_, start, width)) return false;
    int x = static_cast<int>(event->x) - cells.get_x();
    return x >= start && x < start + width;
}

void TShellTreeView::Toggle(const Gtk::TreePath& path) {
    if (view_.row_expanded(path))
        view_.collapse_row(path);
    else
        ExpandOneLevel(store_->get_iter(path));
}

bool TShellTreeView::OnKeyPress(GdkEventKey* event) {
    bool handled = false;
    Guarded([&] {
        if (event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK)) return;
        Gtk::TreePath path;
        Gtk::TreeViewColumn* column = nullptr;
        view_.get_cursor(path, column);
        if (path.empty()) return;
        Gtk::TreeIter node = store_->get_iter(path);
        switch (event->keyval) {
        case GDK_KEY_F2:
            StartRename(node);
            handled = true;
            break;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            if (!view_.row_expanded(path))
                ExpandOneLevel(node);
            else if (!node->children().empty())
                view_.set_cursor(store_->get_path(node->children().begin()));
            handled = true;
            break;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            if (view_.row_expanded(path) && !IsTopNode(node))
                view_.collapse_row(path);
            else if (!IsTopNode(node))
                view_.set_cursor(store_->get_path(node->parent()));
            handled = true;
            break;
        default:
            break;
        }
    });
    return handled;
}

bool TShellTreeView::OnPopupMenu() {
    Guarded([&] {
        if (Gtk::TreeIter node = SelectedNode()) ShowMenu(nullptr, node);
    });
    return true;
}

void TShellTreeView::ShowMenu(const GdkEvent* event, const Gtk::TreeIter& node) {
    Gtk::TreeRowReference row(store_, store_->get_path(node));
    menu_.Popup(event, NodePath(node), [this, row] {
        if (row.is_valid()) StartRename(store_->get_iter(row.get_path()));
    });
}

void TShellTreeView::StartRename(const Gtk::TreeIter& node) {
    if (IsTopNode(node)) return;
    Gtk::TreePath path = store_->get_path(node);
    Gtk::TreePath parent = path;
    if (parent.up() && parent.size() > 0) view_.expand_to_path(parent);
    // Editable only while asked for, so that a click on the selected node never renames it.
    nameCell_.property_editable() = true;
    view_.set_cursor(path, column_, nameCell_, true);
}

void TShellTreeView::OnEdited(const Glib::ustring& pathText, const Glib::ustring& newName) {
    nameCell_.property_editable() = false;
    Guarded([&] {
        Gtk::TreeIter node = store_->get_iter(pathText);
        if (!node || IsTopNode(node) || (*node)[columns_.placeholder]) return;
        if (newName.empty() || newName == Caption(node)) return;
        std::string newPath = RenameShellItem(NodePath(node), newName);
        SetName(node, Glib::path_get_basename(newPath));
        MoveToSortedPlace(node);
        // The list may show this folder or one below it, under the old path.
        if (list_ && HasSelection()) list_->SetFolder(Path());
    });
}

void TShellTreeView::MoveToSortedPlace(const Gtk::TreeIter& node) {
    // Keys are made here rather than kept per node: a rename is rare, a large folder is not.
    const std::string key = FileNameSortKey(Caption(node));
    const std::string name = node->get_value(columns_.name);
    auto siblings = node->parent()->children();
    for (Gtk::TreeIter sibling = siblings.begin(); sibling != siblings.end(); ++sibling) {
        if (sibling == node) continue;
        const std::string siblingKey = FileNameSortKey(Caption(sibling));
        if (siblingKey > key || (siblingKey == key && sibling->get_value(columns_.name) > name)) {
            store_->move(node, sibling);
            return;
        }
    }
    store_->move(node, siblings.end());
}

}  // namespace qm
