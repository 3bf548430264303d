/*
 * Shows folders in a tree whose store is filled bit by bit: a node starts with a placeholder
 * child, and FillChildren swaps that for the real subfolders when the node is first expanded.
 * Nodes hold names, not paths; NodePath joins the names from a node up to the top, and SetPath
 * goes the other way, filling and searching one level at a time. A level must therefore be filled
 * before it is searched. A change of selection arrives in OnSelectionChanged, which points the
 * linked list at the folder and then tells the listeners.
 */
#include "platform/ShellTreeView.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/FolderEntries.h"
#include "platform/GHandles.h"
#include "platform/ShellListView.h"

#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace qm {
namespace {

// Empty parts are dropped: "/usr//lib/" gives "usr" and "lib". "/" gives nothing, which makes
// SetPath stop at the top node.
std::vector<std::string> PathComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The absolute, lexically tidied form of a path; relative ones (and "") start at the current
// directory.
std::string AbsolutePath(const std::string& path) {
    std::string absolute = path;
    if (!g_path_is_absolute(path.c_str())) {
        TGString cwd(g_get_current_dir());
        absolute = JoinPath(cwd.get(), path);
    }
    // GFile resolves "." and ".." in the text alone, without following symbolic links:
    // "/usr/../etc" becomes "/etc".
    TGObject<GFile> file(g_file_new_for_path(absolute.c_str()));
    TGString tidy(g_file_get_path(file.get()));
    return tidy ? tidy.get() : absolute;
}

}  // namespace

// Members are built in the order the class declares them: columns_ has to come before store_,
// which takes its types from it, and view_ before menu_.
TShellTreeView::TShellTreeView()
    // A plain GTK store in gtkmm's clothes: gtkmm's own type routes every call GTK makes on the
    // model through C++, which makes expanding a large folder several times slower.
    : store_(Glib::wrap(gtk_tree_store_newv(static_cast<gint>(columns_.size()), const_cast<GType*>(columns_.types())))),
      menu_(view_) {
    set_shadow_type(Gtk::SHADOW_IN);
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    view_.set_model(store_);
    view_.set_headers_visible(false);
    view_.set_show_expanders(false);  // our own arrows, so that the top node has none
    view_.set_level_indentation(kIndent);
    view_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
    view_.set_search_column(columns_.name);
    BuildColumn();
    add(view_);

    // The false at the end puts a handler ahead of GTK's own. Here that means the children are
    // read before the row opens; for buttons and keys it lets a handler that returns true keep GTK
    // from acting too.
    view_.signal_test_expand_row().connect(sigc::mem_fun(*this, &TShellTreeView::OnTestExpandRow), false);
    selectionChanged_ = view_.get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &TShellTreeView::OnSelectionChanged));
    view_.signal_test_collapse_row().connect(sigc::mem_fun(*this, &TShellTreeView::OnTestCollapseRow), false);
    view_.signal_row_expanded().connect(
        [this](const Gtk::TreeIter& node, const Gtk::TreePath&) { (*node)[columns_.expanded] = true; });
    view_.signal_row_collapsed().connect(
        [this](const Gtk::TreeIter& node, const Gtk::TreePath&) { (*node)[columns_.expanded] = false; });
    view_.signal_row_activated().connect(sigc::mem_fun(*this, &TShellTreeView::OnRowActivated));
    view_.signal_button_press_event().connect(sigc::mem_fun(*this, &TShellTreeView::OnButtonPress), false);
    view_.signal_key_press_event().connect(sigc::mem_fun(*this, &TShellTreeView::OnKeyPress), false);
    view_.signal_popup_menu().connect(sigc::mem_fun(*this, &TShellTreeView::OnPopupMenu), false);

    // The top node takes the same path as any other: placeholder, reading, expanding. Selecting it
    // runs OnSelectionChanged, already connected, which finds no list yet but records
    // selectedNode_.
    Gtk::TreeIter top = store_->append();
    (*top)[columns_.name] = "/";
    AddPlaceholder(top);
    ExpandOneLevel(top);
    Select(top);
    show_all_children();
}

TShellTreeView::~TShellTreeView() {
    // The view outlives our other members while it is torn down; it must not call back.
    selectionChanged_.disconnect();
    // The list holds a link back to this tree and has to let go of it before the tree is gone.
    SetListView(nullptr);
}

void TShellTreeView::BuildColumn() {
    // The fixed size keeps the icons of one level in line, whether or not a row has an arrow.
    arrowCell_.set_fixed_size(16, 16);
    column_.pack_start(arrowCell_, false);
    column_.pack_start(iconCell_, false);
    column_.pack_start(nameCell_, true);
    column_.set_cell_data_func(nameCell_, sigc::mem_fun(*this, &TShellTreeView::RenderName));
    column_.set_cell_data_func(arrowCell_, sigc::mem_fun(*this, &TShellTreeView::RenderArrow));
    column_.set_cell_data_func(iconCell_, sigc::mem_fun(*this, &TShellTreeView::RenderIcon));
    view_.append_column(column_);
    nameCell_.signal_edited().connect(sigc::mem_fun(*this, &TShellTreeView::OnEdited));
    // Ends the editable state for a rename given up; OnEdited does so for one that was finished.
    nameCell_.signal_editing_canceled().connect([this] { nameCell_.property_editable() = false; });
}

void TShellTreeView::RenderArrow(Gtk::CellRenderer* cell, const Gtk::TreeIter& node) {
    auto* arrow = static_cast<Gtk::CellRendererPixbuf*>(cell);
    // One renderer draws all rows, so the icon must be cleared or the last row's arrow would show
    // here. A folder not read yet has its placeholder as a child and so gets an arrow, which goes
    // if reading finds no subfolders.
    if (IsTopNode(node) || node->children().empty()) {
        arrow->property_gicon() = Glib::RefPtr<Gio::Icon>();
        return;
    }
    bool expanded = node->get_value(columns_.expanded);
    arrow->property_gicon() = SharedThemedIcon(expanded ? "pan-down-symbolic" : "pan-end-symbolic");
}

void TShellTreeView::RenderName(Gtk::CellRenderer* cell, const Gtk::TreeIter& node) {
    static_cast<Gtk::CellRendererText*>(cell)->property_text() = Caption(node);
}

void TShellTreeView::RenderIcon(Gtk::CellRenderer* cell, const Gtk::TreeIter& node) {
    // A tree store's iterator carries its node's address in user_data, so comparing pointers finds
    // the selected row without building paths during drawing.
    const char* name = IsTopNode(node)                          ? "drive-harddisk"
                       : node.gobj()->user_data == selectedNode_ ? "folder-open"
                                                                  : "folder";
    static_cast<Gtk::CellRendererPixbuf*>(cell)->property_gicon() = SharedThemedIcon(name);
}

// For "lib" inside "usr" the walk up collects "lib", "usr"; read backwards, they turn "/" into
// "/usr" and then "/usr/lib". The walk stops before the top node, whose name is not collected.
std::string TShellTreeView::NodePath(const Gtk::TreeIter& node) const {
    std::vector<std::string> names;
    for (Gtk::TreeIter it = node; !IsTopNode(it); it = it->parent()) names.push_back((*it)[columns_.name]);
    std::string path = "/";
    for (auto name = names.rbegin(); name != names.rend(); ++name) path = JoinPath(path, *name);
    return path;
}

Glib::ustring TShellTreeView::Caption(const Gtk::TreeIter& node) const {
    Glib::ustring caption = node->get_value(columns_.caption);
    return caption.empty() ? Glib::ustring(node->get_value(columns_.name)) : caption;
}

// The name keeps the real bytes, from which paths are built. The caption is for display and stays
// empty where it would equal the name; Caption then falls back to the name.
void TShellTreeView::SetName(const Gtk::TreeIter& node, const std::string& name) {
    std::string shown = ShownFileName(name);
    (*node)[columns_.name] = name;
    (*node)[columns_.caption] = shown == name ? Glib::ustring() : Glib::ustring(shown);
}

// GTK lets a row be expanded only if it has a child, so without this one OnTestExpandRow would
// never get to read the folder.
void TShellTreeView::AddPlaceholder(const Gtk::TreeIter& node) {
    (*store_->append(node->children()))[columns_.placeholder] = true;
}

void TShellTreeView::FillChildren(const Gtk::TreeIter& node) {
    auto children = node->children();
    // Only a node still waiting to be read has a placeholder as its first child, so further calls
    // return here and add nothing twice.
    if (children.empty() || !(*children.begin())[columns_.placeholder]) return;
    Gtk::TreeIter placeholder = children.begin();
    // Read before the store is touched: if this throws, the placeholder is still there and the
    // next expansion tries again.
    TFolderListing listing = ReadSubfoldersNow(NodePath(node));

    // Straight into the C store, each child put in front so that no insert walks its siblings.
    GtkTreeStore* store = store_->gobj();
    GtkTreeIter parent = *node.get_gobject_if_not_end();
    // Going backwards keeps the order: for a, b, c the inserts at position 0 are c, b, a, leaving
    // a, b, c and then the old placeholder.
    for (auto entry = listing.entries.rbegin(); entry != listing.entries.rend(); ++entry) {
        GtkTreeIter child, childPlaceholder;
        gtk_tree_store_insert_with_values(store, &child, &parent, 0, columns_.name.index(), entry->name.c_str(), -1);
        if (entry->shownName != entry->name)
            gtk_tree_store_set(store, &child, columns_.caption.index(), entry->shownName.c_str(), -1);
        gtk_tree_store_insert_with_values(store, &childPlaceholder, &child, 0,
                                          columns_.placeholder.index(), TRUE, -1);
    }
    // Removed last, so that a node with subfolders is never childless in between; GTK collapses an
    // expanded row when its last child goes.
    store_->erase(placeholder);
}

// Filling comes first so that the row opens on real children. expand_to_path also opens any
// collapsed ancestors.
void TShellTreeView::ExpandOneLevel(const Gtk::TreeIter& node) {
    FillChildren(node);
    view_.expand_to_path(store_->get_path(node));
}

// Compares real bytes, not captions, and returns an empty iterator when no child matches.
Gtk::TreeIter TShellTreeView::FindChild(const Gtk::TreeIter& node, const std::string& name) const {
    for (const Gtk::TreeIter& child : node->children())
        if (!child->get_value(columns_.placeholder) && child->get_value(columns_.name) == name) return child;
    return {};
}

void TShellTreeView::Select(const Gtk::TreeIter& node) { view_.set_cursor(store_->get_path(node)); }

Gtk::TreeIter TShellTreeView::SelectedNode() const {
    // GTK's selection is not const-correct; reading it changes nothing.
    return const_cast<Gtk::TreeView&>(view_).get_selection()->get_selected();
}

std::string TShellTreeView::Path() const {
    Gtk::TreeIter node = SelectedNode();
    return node ? NodePath(node) : std::string();
}

bool TShellTreeView::HasSelection() const { return view_.get_selection()->count_selected_rows() > 0; }

void TShellTreeView::SetPath(const std::string& path) {
    std::string target = AbsolutePath(path);
    struct stat info {};
    // Checked before the tree is touched, so a path that does not exist leaves nodes and selection
    // as they were.
    if (::stat(target.c_str(), &info) != 0) throw EInvalidPath(ShownPath(path) + ": " + g_strerror(errno));
    if (HasSelection() && Path() == target) return;

    Gtk::TreeIter node = store_->children().begin();
    ExpandOneLevel(node);
    // Each name is looked up among children that the step before has just filled. For "/usr/lib",
    // "usr" is found under the top node and expanded, then "lib" under "usr"; the last folder is
    // expanded too, then selected.
    for (const std::string& name : PathComponents(target)) {
        Gtk::TreeIter child = FindChild(node, name);
        if (!child) {
            // No node for this folder, and so none for anything below it.
            view_.get_selection()->unselect_all();
            return;
        }
        ExpandOneLevel(child);
        node = child;
    }
    Select(node);
}

void TShellTreeView::ExpandSelected() {
    if (Gtk::TreeIter node = SelectedNode()) ExpandOneLevel(node);
}

void TShellTreeView::ScrollSelectedIntoView() {
    Gtk::TreeIter node = SelectedNode();
    if (!node) return;
    Gtk::TreePath path = store_->get_path(node);
    Gtk::TreePath parent = path;
    // Only the parent's path is expanded, so the selected node itself stays as it is. The top
    // node's path is empty after up(), and nothing is expanded.
    if (parent.up() && parent.size() > 0) view_.expand_to_path(parent);
    view_.scroll_to_row(path);
}

void TShellTreeView::SetListView(TShellListView* list) {
    if (list_ == list) return;
    TShellListView* previous = list_;
    // Set before either list is called, so that a call coming back with the same list would end at
    // the first check. The old list is released before the new one is linked.
    list_ = list;
    if (previous) previous->SetTreeView(nullptr);
    if (!list_) return;
    list_->SetTreeView(this);
    if (HasSelection()) list_->SetFolder(Path());
}

bool TShellTreeView::OnTestExpandRow(const Gtk::TreeIter& node, const Gtk::TreePath&) {
    Guarded([&] { FillChildren(node); });
    // False lets the expansion go ahead.
    return false;
}

bool TShellTreeView::OnTestCollapseRow(const Gtk::TreeIter& node, const Gtk::TreePath& path) {
    // GTK would leave a hidden selected node unselected; the collapsed node takes its place.
    Guarded([&] {
        Gtk::TreeIter selected = SelectedNode();
        if (selected && path.is_ancestor(store_->get_path(selected))) Select(node);
    });
    return false;
}

// The icon's marker is updated first, outside the guarded part, so drawing follows the selection
// even if the list fails to change folder. Listeners are told after the list has been moved. With
// nothing selected the list keeps its folder, but the signal still goes out.
void TShellTreeView::OnSelectionChanged() {
    Gtk::TreeIter selected = SelectedNode();
    selectedNode_ = selected ? selected.gobj()->user_data : nullptr;
    Guarded([&] {
        if (list_ && HasSelection()) list_->SetFolder(Path());
        selectionSignal_.emit();
    });
}

void TShellTreeView::OnRowActivated(const Gtk::TreePath& path, Gtk::TreeViewColumn*) {
    Guarded([&] { Toggle(path); });
}

}  // namespace qm
