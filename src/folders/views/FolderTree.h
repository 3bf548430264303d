#pragma once
// The folder tree: one top node for the file-system root, folders only (hidden ones too),
// children read when a node is first expanded and read again each time it is expanded, no
// watching. Every reading runs on a worker thread: the main loop waits a moment for it (a local
// folder is read by then) and otherwise goes on, the node showing that it is being read, so a
// folder on a slow or hung mount never holds up the window. Many children go in a slice per
// idle call. It knows no other pane: FolderPanes points the file list at the selected node's
// folder and tells the tree of a chosen folder that the list finds gone.

#include "base/GHandles.h"
#include "folders/reading/FolderEntries.h"
#include "folders/reading/FolderReader.h"
#include "folders/views/ItemActions.h"

#include <gtkmm.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace qm {

struct SubfolderRead;
struct LeafCheck;

class FolderTree : public Gtk::ScrolledWindow {
public:
    // Reads a folder's subfolders, hidden ones included, on a worker thread.
    using ReadSubfolders = std::function<FolderListing(const std::string& folder)>;

    // `read` stands in for the file system (a test's slow folder).
    explicit FolderTree(ReadSubfolders read = read_subfolders_now);
    ~FolderTree() override;

    // The tree path: the full path of the selected node's folder, "" when none is selected.
    std::string path() const;
    // Moves the tree to a folder: each of its ancestors' nodes is expanded one level on the way
    // down, and the folder's own node is selected; with no such node (a file, for instance)
    // none is selected and the list keeps its folder. A relative or empty path is taken from
    // the current directory. Throws InvalidPathError, naming the path, when nothing exists there.
    // Where a node on the way is still being read, the rest of the way is gone once it is in
    // (moving_to_path()); a later move replaces it.
    void set_path(const std::string& path);
    // Whether a set_path is still on its way down, waiting for a node's subfolders.
    bool moving_to_path() const { return walk_.has_value(); }
    // The folder a move still on its way was asked to reach, else path(): where the person is,
    // as far as remembering the last folder or going up from it is concerned.
    std::string destination() const { return walk_ ? walk_->target : path(); }
    // Whether any node's subfolders are being read or put into the tree.
    bool reading() const { return !reads_.empty() || !fills_.empty() || children_reader_.busy(); }

    bool has_selection() const;
    // Whether a node's subfolders are being read again in the background.
    bool reading_subfolders() const { return children_reader_.busy(); }
    // Expands the selected node one level.
    void expand_selected();
    // Expands the selected node's collapsed ancestors and scrolls it into view.
    void scroll_selected_into_view();

    sigc::signal<void()> signal_selection_changed() { return selection_signal_; }
    // The selected node's folder was renamed: path() names it anew.
    sigc::signal<void()> signal_selected_renamed() { return selected_renamed_; }
    // A folder just chosen turned out gone when it was read (`error` an errno value, `afresh`
    // its first reading since it was chosen): its node leaves the tree, nothing is selected in
    // its place, and the error is reported.
    void forget_gone_folder(const std::string& folder, int error, bool afresh);

    Gtk::TreeView& view() { return view_; }

    static constexpr int kIndent = 19;

    // How long the main loop waits for a reading before it goes on without it. A test of what
    // that wait does sets another.
    static void set_reading_wait(std::chrono::milliseconds wait);
    static std::chrono::milliseconds reading_wait();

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
    bool holds_placeholder(const Gtk::TreeIter& node) const;
    // Starts reading a node's subfolders if it still holds the placeholder, and waits a moment
    // for them. True when its children are in the tree.
    bool fill_children(const Gtk::TreeIter& node);
    // Starts reading a node's subfolders, or finds its reading under way.
    SubfolderRead* fill_children_later(const Gtk::TreeIter& node);
    // Puts a finished reading's listing in the tree.
    void on_subfolders_read(SubfolderRead* read, FolderListing listing);
    // Whether the node's children are going in a slice at a time.
    bool filling(const Gtk::TreeIter& node) const;
    // Puts the listing's folders in place of the node's placeholder: at once when they are few,
    // else a slice per idle call.
    void start_filling(const Gtk::TreeRowReference& row, FolderListing listing);
    bool on_fill_idle();
    // Fills for a while; true when there is more to do.
    bool fill_slice();
    // Puts a node's children that are on their way in at once: a move of the tree goes on down
    // without waiting for the slices.
    void finish_filling(const Gtk::TreeIter& node);
    void expand_one_level(const Gtk::TreeIter& node);
    // Goes on down the way of the last set_path as far as the tree's nodes allow.
    void continue_walk();
    // Reads an expanded node's subfolders again and brings its children in line with them.
    void refresh_children(const Gtk::TreeIter& node);
    void apply_children(const Gtk::TreeIter& node, const FolderListing& listing);
    // A child with its placeholder at `position` among the node's children.
    void insert_child(const Gtk::TreeIter& node, int position, const FolderEntry& entry);
    // Collapsing a node collapses its descendants without telling: their arrows follow.
    void forget_expanded_below(const Gtk::TreeIter& node);
    Gtk::TreeIter find_child(const Gtk::TreeIter& node, const std::string& name) const;
    void select(const Gtk::TreeIter& node);

    bool on_view_test_expand_row(const Gtk::TreeIter& node, const Gtk::TreePath& path);
    bool on_view_test_collapse_row(const Gtk::TreeIter& node, const Gtk::TreePath& path);
    void on_selection_changed();
    void on_view_row_activated(const Gtk::TreePath& path, Gtk::TreeViewColumn* column);
    bool on_view_button_press(GdkEventButton* event);
    bool on_view_key_press(GdkEventKey* event);
    bool on_view_popup_menu();
    bool on_arrow(const GdkEventButton* event, const Gtk::TreePath& path);
    void toggle(const Gtk::TreePath& path);
    void show_menu(const GdkEvent* event, const Gtk::TreeIter& node);

    void start_rename(const Gtk::TreeIter& node);
    void on_name_cell_edited(const Glib::ustring& pathText, const Glib::ustring& newName);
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
    gpointer selected_node_ = nullptr;  // the selected row's identity, for drawing its icon
    sigc::signal<void()> selection_signal_;
    sigc::signal<void()> selected_renamed_;
    ScopedConnection selection_changed_;
    bool removing_node_ = false;  // the selection's changes are the tree's own, not the user's
    FolderReader children_reader_;

    ReadSubfolders read_subfolders_;
    bool expanding_filled_ = false;   // the tree expands a node it has just filled
    bool wait_for_readings_ = false;  // not while the tree is built: the root comes in later
    // First readings under way, each node's once.
    std::vector<std::unique_ptr<SubfolderRead>> reads_;
    bool waiting_for_reading_ = false;  // the main loop waits a moment for one
    // A node's children going in last first, each in front of the others: the store finds a
    // row's place by walking its siblings from the first, so only the front is cheap. The node
    // stays collapsed meanwhile, where a new row costs the view next to nothing, and is expanded
    // once they are all in.
    struct Fill {
        Gtk::TreeRowReference row;
        FolderListing listing;
        std::size_t rest = 0;  // the entries before this one are not in yet
        GtkTreeIter placeholder{};
        bool expand = false;  // asked to expand meanwhile: it is, once all are in
    };
    std::vector<Fill> fills_;
    // Puts in the fill's entries down to `first`, till `until` when given; true when the node's
    // children are all in and its placeholder gone.
    Fill* filling_of(const Gtk::TreeIter& node);
    bool fill_down_to(Fill& fill, std::size_t first,
                      std::optional<std::chrono::steady_clock::time_point> until = std::nullopt);
    ScopedConnection fill_idle_;
    struct Walk {
        std::vector<std::string> names;  // below the node reached
        Gtk::TreeRowReference node;
        bool late = false;  // waited for a reading
        std::string target;
    };
    std::optional<Walk> walk_;

    // Children of a filled node being looked into for subfolders (FolderTreeLeaves.cpp).
    std::vector<std::shared_ptr<LeafCheck>> leaf_checks_;
    void look_for_leaves(const Gtk::TreeIter& node);
    void on_leaves_found(const std::shared_ptr<LeafCheck>& check);
    void forget_leaf_checks();
    // Found to hold no subfolder: children whose arrows go, a slice at a time.
    struct LeafArrows {
        Gtk::TreeRowReference parent;
        std::unordered_set<std::string> leaves;  // names of those not yet done
    };
    std::vector<LeafArrows> leaf_arrows_;
    ScopedConnection leaves_idle_;
    bool on_leaves_idle();
    // True when every leaf of `arrows` is done.
    bool drop_leaf_arrows(LeafArrows& arrows, std::chrono::steady_clock::time_point until);
    bool reading(const Gtk::TreeIter& node) const;
    void bring_children_into_view(const Gtk::TreePath& path);
};

}  // namespace qm
