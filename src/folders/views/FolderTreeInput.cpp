// The folder tree's answers to the mouse and the keyboard: the arrows, the context menu and
// renaming a folder in place.
#include "folders/views/FolderTree.h"

#include "base/Errors.h"
#include "folders/reading/FolderEntries.h"
#include "folders/views/FileList.h"

namespace qm {

bool FolderTree::on_view_button_press(GdkEventButton* event) {
    bool handled = false;
    guarded([&] {
        if (event->window != view_.get_bin_window()->gobj()) return;
        bool single = event->type == GDK_BUTTON_PRESS;
        Gtk::TreePath path;
        if (!view_.get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y), path)) {
            handled = event->button == GDK_BUTTON_SECONDARY;
            return;
        }
        if (event->button == GDK_BUTTON_SECONDARY && single) {
            // The menu is for the node under the pointer; the selection stays where it is.
            show_menu(reinterpret_cast<const GdkEvent*>(event), store_->get_iter(path));
            handled = true;
        } else if (event->button == GDK_BUTTON_PRIMARY && on_arrow(event, path)) {
            // Each click on an arrow toggles once; a double click is two clicks, not an activation.
            if (single) toggle(path);
            handled = true;
        }
    });
    return handled;
}

bool FolderTree::on_arrow(const GdkEventButton* event, const Gtk::TreePath& path) {
    Gtk::TreeIter node = store_->get_iter(path);
    if (is_top_node(node) || node->children().empty()) return false;
    Gdk::Rectangle cells;
    view_.get_cell_area(path, column_, cells);
    int start = 0, width = 0;
    if (!column_.get_cell_position(arrow_cell_, start, width)) return false;
    int x = static_cast<int>(event->x) - cells.get_x();
    return x >= start && x < start + width;
}

void FolderTree::toggle(const Gtk::TreePath& path) {
    if (view_.row_expanded(path))
        view_.collapse_row(path);
    else
        expand_one_level(store_->get_iter(path));
}

bool FolderTree::on_view_key_press(GdkEventKey* event) {
    bool handled = false;
    guarded([&] {
        if (event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK)) return;
        Gtk::TreePath path;
        Gtk::TreeViewColumn* column = nullptr;
        view_.get_cursor(path, column);
        if (path.empty()) return;
        Gtk::TreeIter node = store_->get_iter(path);
        switch (event->keyval) {
        case GDK_KEY_F2:
            start_rename(node);
            handled = true;
            break;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            if (!view_.row_expanded(path))
                expand_one_level(node);
            else if (!node->children().empty())
                view_.set_cursor(store_->get_path(node->children().begin()));
            handled = true;
            break;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            if (view_.row_expanded(path) && !is_top_node(node))
                view_.collapse_row(path);
            else if (!is_top_node(node))
                view_.set_cursor(store_->get_path(node->parent()));
            handled = true;
            break;
        default: break;
        }
    });
    return handled;
}

bool FolderTree::on_view_popup_menu() {
    guarded([&] {
        if (Gtk::TreeIter node = selected_node()) show_menu(nullptr, node);
    });
    return true;
}

void FolderTree::show_menu(const GdkEvent* event, const Gtk::TreeIter& node) {
    Gtk::TreeRowReference row(store_, store_->get_path(node));
    menu_.popup(event, node_path(node), [this, row] {
        if (row.is_valid()) start_rename(store_->get_iter(row.get_path()));
    });
}

void FolderTree::start_rename(const Gtk::TreeIter& node) {
    if (is_top_node(node)) return;
    Gtk::TreePath path = store_->get_path(node);
    Gtk::TreePath parent = path;
    if (parent.up() && parent.size() > 0) view_.expand_to_path(parent);
    // Editable only while asked for, so that a click on the selected node never renames it.
    name_cell_.property_editable() = true;
    view_.set_cursor(path, column_, name_cell_, true);
}

void FolderTree::on_name_cell_edited(const Glib::ustring& pathText, const Glib::ustring& newName) {
    name_cell_.property_editable() = false;
    bool renamed = false;
    guarded([&] {
        Gtk::TreeIter node = store_->get_iter(pathText);
        if (!node || is_top_node(node) || (*node)[columns_.placeholder]) return;
        if (newName.empty() || newName == caption(node)) return;
        std::string newPath = rename_item(node_path(node), newName);
        set_node_name(node, Glib::path_get_basename(newPath));
        move_to_sorted_place(node);
        // The list may show this folder or one below it, under the old path.
        if (has_selection()) selected_renamed_.emit();
        renamed = true;
    });
    // The name's entry has gone, and with it the focus; after a refusal's box nothing has it.
    if (!renamed) view_.grab_focus();
}

void FolderTree::move_to_sorted_place(const Gtk::TreeIter& node) {
    // Keys are made here rather than kept per node: a rename is rare, a large folder is not.
    const std::string key = file_name_sort_key(caption(node));
    const std::string name = node->get_value(columns_.name);
    auto siblings = node->parent()->children();
    for (Gtk::TreeIter sibling = siblings.begin(); sibling != siblings.end(); ++sibling) {
        if (sibling == node) continue;
        const std::string siblingKey = file_name_sort_key(caption(sibling));
        if (siblingKey > key || (siblingKey == key && sibling->get_value(columns_.name) > name)) {
            store_->move(node, sibling);
            return;
        }
    }
    store_->move(node, siblings.end());
}

}  // namespace qm
