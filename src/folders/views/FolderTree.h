#pragma once
// The folder tree: one top node for the file-system root, folders only (hidden ones too),
// children read when a node is first expanded and read again in the background each time it is
// expanded, no watching. Linked to a file list that it points at the selected node's folder; a
// chosen folder that the list finds gone is taken out of the tree.

#include "base/GHandles.h"
#include "folders/FolderReader.h"
#include "folders/views/ItemActions.h"

#include <gtkmm.h>

#include <string>

namespace qm {

class FileList;

class FolderTree : public Gtk::ScrolledWindow {
public:
    FolderTree();
    ~FolderTree() override;

    // The tree path: the full path of the selected node's folder, "" when none is selected.
    std::string path() const;
    // Moves the tree to a folder: each of its ancestors' nodes is expanded one level on the way
    // down, and the folder's own node is selected; with no such node (a file, for instance)
    // none is selected and the list keeps its folder. A relative or empty path is taken from
    // the current directory. Throws InvalidPathError, naming the path, when nothing exists there.
    void set_path(const std::string& path);

    bool has_selection() const;
    // Whether a node's subfolders are being read again in the background.
    bool reading_subfolders() const { return children_reader_.busy(); }
    // Expands the selected node one level.
    void expand_selected();
    // Expands the selected node's collapsed ancestors and scrolls it into view.
    void scroll_selected_into_view();

    // The file list that follows the selection (and that may move the tree back to its folder).
    void set_list_view(FileList* list);
    sigc::signal<void()> signal_selection_changed() { return selection_signal_; }

    Gtk::TreeView& view() { return view_; }

    static constexpr int kIndent = 19;

private:
    struct Columns : Gtk::TreeModelColumnRecord {
        Columns() {
            add(name);
            add(caption);
            add(placeholder);
            add(expanded);
        }
        Gtk::TreeModelColumn<std::string> name;       // real bytes; "/" for the top node
        Gtk::TreeModelColumn<Glib::ustring> caption;  // only where the name is not UTF-8
        Gtk::TreeModelColumn<bool> placeholder;       // stands for children not read yet
        Gtk::TreeModelColumn<bool> expanded;          // kept here: asking the view costs a walk
    };

    void build_column();
    std::string node_path(const Gtk::TreeIter& node) const;
    Glib::ustring caption(const Gtk::TreeIter& node) const;
    void set_node_name(const Gtk::TreeIter& node, const std::string& name);
    Gtk::TreeIter selected_node() const;
    bool is_top_node(const Gtk::TreeIter& node) const { return !node->parent(); }
    void add_placeholder(const Gtk::TreeIter& node);
    // Reads a node's subfolders if it still holds the placeholder.
    void fill_children(const Gtk::TreeIter& node);
    void expand_one_level(const Gtk::TreeIter& node);
    // Reads an expanded node's subfolders again and brings its children in line with them.
    void refresh_children(const Gtk::TreeIter& node);
    void apply_children(const Gtk::TreeIter& node, const FolderListing& listing);
    // A child with its placeholder at `position` among the node's children.
    void insert_child(const Gtk::TreeIter& node, int position, const FolderEntry& entry);
    // Collapsing a node collapses its descendants without telling: their arrows follow.
    void forget_expanded_below(const Gtk::TreeIter& node);
    void on_list_unreadable(const std::string& folder, int error, bool afresh);
    Gtk::TreeIter find_child(const Gtk::TreeIter& node, const std::string& name) const;
    void select(const Gtk::TreeIter& node);

    bool on_test_expand_row(const Gtk::TreeIter& node, const Gtk::TreePath& path);
    bool on_test_collapse_row(const Gtk::TreeIter& node, const Gtk::TreePath& path);
    void on_selection_changed();
    void on_row_activated(const Gtk::TreePath& path, Gtk::TreeViewColumn* column);
    bool on_button_press(GdkEventButton* event);
    bool on_key_press(GdkEventKey* event);
    bool on_popup_menu();
    bool on_arrow(const GdkEventButton* event, const Gtk::TreePath& path);
    void toggle(const Gtk::TreePath& path);
    void show_menu(const GdkEvent* event, const Gtk::TreeIter& node);

    void start_rename(const Gtk::TreeIter& node);
    void on_edited(const Glib::ustring& pathText, const Glib::ustring& newName);
    void move_to_sorted_place(const Gtk::TreeIter& node);

    void render_arrow(Gtk::CellRenderer* cell, const Gtk::TreeIter& node);
    void render_name(Gtk::CellRenderer* cell, const Gtk::TreeIter& node);
    void render_icon(Gtk::CellRenderer* cell, const Gtk::TreeIter& node);

    Columns columns_;
    Glib::RefPtr<Gtk::TreeStore> store_;
    Gtk::TreeView view_;
    Gtk::TreeViewColumn column_;
    Gtk::CellRendererPixbuf arrow_cell_;
    Gtk::CellRendererPixbuf icon_cell_;
    Gtk::CellRendererText name_cell_;
    ItemMenu menu_;
    FileList* list_ = nullptr;
    gpointer selected_node_ = nullptr;  // the selected row's identity, for drawing its icon
    sigc::signal<void()> selection_signal_;
    ScopedConnection selection_changed_;
    ScopedConnection list_unreadable_;
    bool removing_node_ = false;  // the selection's changes are the tree's own, not the user's
    FolderReader children_reader_;
};

}  // namespace qm
