#include "folders/views/FolderTree.h"

#include "base/Errors.h"
#include "base/GHandles.h"
#include "base/Text.h"
#include "folders/reading/FolderEntries.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qm {

// One node's first reading.
struct SubfolderRead {
    FolderReader reader;
    Gtk::TreeRowReference row;
    bool late = false;  // waited for once in vain: not waited for again
};

namespace {

// Long enough for a local folder of some thousands of subfolders on a busy machine, short
// enough that a hung one costs the window no visible stall.
std::chrono::milliseconds wait_for_reading{20};

// Entries put into the tree at once; more go in slices.
constexpr std::size_t kRowsAtOnce = 500;
// The main loop's time per slice.
constexpr auto kSliceTime = std::chrono::milliseconds(12);

std::vector<std::string> path_components(const std::string& path) {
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
std::string absolute_path(const std::string& path) {
    std::string absolute = path;
    if (!g_path_is_absolute(path.c_str())) {
        GCharPtr cwd(g_get_current_dir());
        absolute = join_path(cwd.get(), path);
    }
    auto file = GObjectRef<GFile>::adopt(g_file_new_for_path(absolute.c_str()));
    GCharPtr tidy(g_file_get_path(file.get()));
    return tidy ? tidy.get() : absolute;
}

}  // namespace

FolderTree::FolderTree(ReadSubfolders read)
    // A plain GTK store in gtkmm's clothes: gtkmm's own type routes every call GTK makes on the
    // model through C++, which makes expanding a large folder several times slower.
    : store_(Glib::wrap(gtk_tree_store_newv(static_cast<gint>(columns_.size()),
                                            const_cast<GType*>(columns_.types())))),
      menu_(view_),
      read_subfolders_(std::move(read)) {
    set_shadow_type(Gtk::SHADOW_IN);
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    view_.set_model(store_);
    view_.get_accessible()->set_name("フォルダ ツリー");  // no header says what the view holds
    view_.set_headers_visible(false);
    view_.set_show_expanders(false);  // our own arrows, so that the top node has none
    view_.set_level_indentation(kIndent);
    view_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
    // A node being read shows its placeholder, which is no folder to choose.
    view_.get_selection()->set_select_function(
        [this](const Glib::RefPtr<Gtk::TreeModel>&, const Gtk::TreePath& path, bool) {
            return !store_->get_iter(path)->get_value(columns_.placeholder);
        });
    view_.set_search_column(columns_.name);
    build_column();
    add(view_);

    view_.signal_test_expand_row().connect(
        sigc::mem_fun(*this, &FolderTree::on_view_test_expand_row), false);
    selection_changed_ = view_.get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &FolderTree::on_selection_changed));
    view_.signal_test_collapse_row().connect(
        sigc::mem_fun(*this, &FolderTree::on_view_test_collapse_row), false);
    view_.signal_row_expanded().connect(
        [this](const Gtk::TreeIter& node, const Gtk::TreePath& path) {
            (*node)[columns_.expanded] = true;
            bring_children_into_view(path);
        });
    view_.signal_row_collapsed().connect([this](const Gtk::TreeIter& node, const Gtk::TreePath&) {
        (*node)[columns_.expanded] = false;
        forget_expanded_below(node);
    });
    view_.signal_row_activated().connect(sigc::mem_fun(*this, &FolderTree::on_view_row_activated));
    view_.signal_button_press_event().connect(
        sigc::mem_fun(*this, &FolderTree::on_view_button_press), false);
    view_.signal_key_press_event().connect(sigc::mem_fun(*this, &FolderTree::on_view_key_press),
                                           false);
    view_.signal_popup_menu().connect(sigc::mem_fun(*this, &FolderTree::on_view_popup_menu), false);

    Gtk::TreeIter top = store_->append();
    (*top)[columns_.name] = "/";
    add_placeholder(top);
    // The root's folders come in while the window is being built and shown.
    view_.expand_to_path(store_->get_path(top));
    select(top);
    show_all_children();
    wait_for_readings_ = true;
}

FolderTree::~FolderTree() {
    // The view outlives our other members while it is torn down; it must not call back.
    selection_changed_.reset();
    reads_.clear();
    forget_leaf_checks();
    fill_idle_.reset();
}

void FolderTree::set_reading_wait(std::chrono::milliseconds wait) { wait_for_reading = wait; }

std::chrono::milliseconds FolderTree::reading_wait() { return wait_for_reading; }

void FolderTree::build_column() {
    arrow_cell_.set_fixed_size(16, 16);
    column_.pack_start(arrow_cell_, false);
    column_.pack_start(icon_cell_, false);
    column_.pack_start(name_cell_, true);
    column_.set_cell_data_func(name_cell_, sigc::mem_fun(*this, &FolderTree::render_name));
    column_.set_cell_data_func(arrow_cell_, sigc::mem_fun(*this, &FolderTree::render_arrow));
    column_.set_cell_data_func(icon_cell_, sigc::mem_fun(*this, &FolderTree::render_icon));
    view_.append_column(column_);
    name_cell_.signal_edited().connect(sigc::mem_fun(*this, &FolderTree::on_name_cell_edited));
    name_cell_.signal_editing_canceled().connect(
        [this] { name_cell_.property_editable() = false; });
}

void FolderTree::render_arrow(Gtk::CellRenderer* cell, const Gtk::TreeIter& node) {
    auto* arrow = static_cast<Gtk::CellRendererPixbuf*>(cell);
    if (is_top_node(node) || node->children().empty()) {
        arrow->property_gicon() = Glib::RefPtr<Gio::Icon>();
        return;
    }
    bool expanded = node->get_value(columns_.expanded);
    arrow->property_gicon() =
        shared_themed_icon(expanded ? "pan-down-symbolic" : "pan-end-symbolic");
}

void FolderTree::render_name(Gtk::CellRenderer* cell, const Gtk::TreeIter& node) {
    static_cast<Gtk::CellRendererText*>(cell)->property_text() =
        node->get_value(columns_.placeholder) ? Glib::ustring("読み込み中…") : caption(node);
}

void FolderTree::render_icon(Gtk::CellRenderer* cell, const Gtk::TreeIter& node) {
    const char* name = is_top_node(node)                          ? "drive-harddisk"
                       : node.gobj()->user_data == selected_node_ ? "folder-open"
                                                                  : "folder";
    static_cast<Gtk::CellRendererPixbuf*>(cell)->property_gicon() = shared_themed_icon(name);
}

std::string FolderTree::node_path(const Gtk::TreeIter& node) const {
    std::vector<std::string> names;
    for (Gtk::TreeIter it = node; !is_top_node(it); it = it->parent())
        names.push_back((*it)[columns_.name]);
    std::string path = "/";
    for (auto name = names.rbegin(); name != names.rend(); ++name) path = join_path(path, *name);
    return path;
}

Glib::ustring FolderTree::caption(const Gtk::TreeIter& node) const {
    Glib::ustring caption = node->get_value(columns_.caption);
    return caption.empty() ? Glib::ustring(node->get_value(columns_.name)) : caption;
}

void FolderTree::set_node_name(const Gtk::TreeIter& node, const std::string& name) {
    std::string shown = display_file_name(name);
    (*node)[columns_.name] = name;
    (*node)[columns_.caption] = shown == name ? Glib::ustring() : Glib::ustring(shown);
}

void FolderTree::add_placeholder(const Gtk::TreeIter& node) {
    (*store_->append(node->children()))[columns_.placeholder] = true;
}

void FolderTree::insert_child(const Gtk::TreeIter& node, int position, const FolderEntry& entry) {
    // Straight into the C store, name and caption in one call: each further call or signal
    // per child shows when a folder holds 10,000.
    GtkTreeStore* store = store_->gobj();
    GtkTreeIter parent = *node.get_gobject_if_not_end();
    GtkTreeIter child, childPlaceholder;
    gtk_tree_store_insert_with_values(
        store, &child, &parent, position, columns_.name.index(), entry.name.c_str(),
        columns_.caption.index(), entry.shown_name != entry.name ? entry.shown_name.c_str() : "",
        -1);
    gtk_tree_store_insert_with_values(store, &childPlaceholder, &child, 0,
                                      columns_.placeholder.index(), TRUE, -1);
}

bool FolderTree::holds_placeholder(const Gtk::TreeIter& node) const {
    auto children = node->children();
    return !children.empty() && children.begin()->get_value(columns_.placeholder);
}

SubfolderRead* FolderTree::fill_children_later(const Gtk::TreeIter& node) {
    Gtk::TreePath path = store_->get_path(node);
    for (const auto& read : reads_)
        if (read->row.is_valid() && read->row.get_path() == path) return read.get();
    auto owned = std::make_unique<SubfolderRead>();
    SubfolderRead* read = owned.get();
    read->row = Gtk::TreeRowReference(store_, path);
    reads_.push_back(std::move(owned));
    read->reader.start_with([folder = node_path(node),
                             reader = read_subfolders_] { return reader(folder); },
                            [this, read](FolderListing listing) {
                                on_subfolders_read(read, std::move(listing));
                                // A move of the tree waiting for this node goes on (through its
                                // slices, if any), unless it is the one that waited for it.
                                if (!waiting_for_reading_ && walk_)
                                    quietly([&] { continue_walk(); });
                            });
    return read;
}

bool FolderTree::reading(const Gtk::TreeIter& node) const {
    // A node's path costs a walk of its siblings: none is made while nothing is read.
    if (reads_.empty()) return false;
    Gtk::TreePath path = store_->get_path(node);
    for (const auto& read : reads_)
        if (read->row.is_valid() && read->row.get_path() == path) return true;
    return false;
}

bool FolderTree::fill_children(const Gtk::TreeIter& node) {
    if (filling(node)) return false;
    if (!holds_placeholder(node)) return true;
    SubfolderRead* read = fill_children_later(node);
    // A move of the tree that expands a node and then the same node again (opening a location)
    // waits for its reading once.
    auto wait = wait_for_readings_ && !read->late ? wait_for_reading : std::chrono::milliseconds(0);
    waiting_for_reading_ = true;
    // Once in, the reading is over and `read` gone.
    bool in = read->reader.finish_within(wait);
    waiting_for_reading_ = false;
    if (!in) read->late = true;
    return in && !holds_placeholder(node);
}

void FolderTree::on_subfolders_read(SubfolderRead* read, FolderListing listing) {
    auto it = std::find_if(reads_.begin(), reads_.end(),
                           [read](const auto& owned) { return owned.get() == read; });
    if (it == reads_.end()) return;
    // Kept till the end: this runs from the reading's own report.
    std::unique_ptr<SubfolderRead> held = std::move(*it);
    reads_.erase(it);
    if (!held->row.is_valid()) return;
    start_filling(held->row, std::move(listing));
}

FolderTree::Fill* FolderTree::filling_of(const Gtk::TreeIter& node) {
    if (fills_.empty()) return nullptr;
    Gtk::TreePath path = store_->get_path(node);
    for (Fill& fill : fills_)
        if (fill.row.is_valid() && fill.row.get_path() == path) return &fill;
    return nullptr;
}

bool FolderTree::filling(const Gtk::TreeIter& node) const {
    return const_cast<FolderTree*>(this)->filling_of(node) != nullptr;
}

void FolderTree::start_filling(const Gtk::TreeRowReference& row, FolderListing listing) {
    Gtk::TreeIter node = store_->get_iter(row.get_path());
    if (!holds_placeholder(node)) return;  // found to have no subfolders meanwhile
    Fill fill{row, std::move(listing), 0, *node->children().begin().get_gobject_if_not_end()};
    fill.rest = fill.listing.entries.size();
    if (fill.rest <= kRowsAtOnce) {
        fill_down_to(fill, 0);
        return;
    }
    // Expanded again once they are all in (see Fill).
    Gtk::TreePath path = row.get_path();
    fill.expand = view_.row_expanded(path);
    fills_.push_back(std::move(fill));
    if (fills_.back().expand) view_.collapse_row(path);
    if (!fill_idle_)
        fill_idle_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &FolderTree::on_fill_idle));
}

bool FolderTree::fill_down_to(Fill& fill, std::size_t first,
                              std::optional<std::chrono::steady_clock::time_point> until) {
    Gtk::TreeIter node = store_->get_iter(fill.row.get_path());
    const auto& entries = fill.listing.entries;
    while (fill.rest > first) {
        insert_child(node, 0, entries[--fill.rest]);
        if (until && (fill.rest & 63) == 0 && std::chrono::steady_clock::now() >= *until)
            return false;
    }
    if (fill.rest > 0) return false;
    gtk_tree_store_remove(store_->gobj(), &fill.placeholder);
    look_for_leaves(node);
    if (fill.expand) {
        expanding_filled_ = true;
        view_.expand_row(fill.row.get_path(), false);
        expanding_filled_ = false;
    }
    return true;
}

bool FolderTree::on_fill_idle() {
    if (fill_slice()) return true;
    fill_idle_.reset();
    // A move of the tree waiting for these nodes goes on.
    if (walk_) quietly([&] { continue_walk(); });
    return false;
}

void FolderTree::finish_filling(const Gtk::TreeIter& node) {
    Gtk::TreePath path = store_->get_path(node);
    for (auto fill = fills_.begin(); fill != fills_.end(); ++fill) {
        if (!fill->row.is_valid() || fill->row.get_path() != path) continue;
        fill_down_to(*fill, 0);
        fills_.erase(fill);
        return;
    }
}

bool FolderTree::fill_slice() {
    bool more = false;
    guarded([&] {
        const auto until = std::chrono::steady_clock::now() + kSliceTime;
        while (!fills_.empty()) {
            Fill& fill = fills_.front();
            if (fill.row.is_valid() && !fill_down_to(fill, 0, until)) {
                more = true;
                return;
            }
            fills_.erase(fills_.begin());
        }
    });
    return more;
}

void FolderTree::refresh_children(const Gtk::TreeIter& node) {
    auto row = std::make_shared<Gtk::TreeRowReference>(store_, store_->get_path(node));
    // Read as its first reading was, so that the two agree on what a subfolder is.
    children_reader_.start_with(
        [folder = node_path(node), reader = read_subfolders_] { return reader(folder); },
        [this, row](FolderListing listing) {
            if (!row->is_valid() || !listing.readable) return;
            guarded([&] { apply_children(store_->get_iter(row->get_path()), listing); });
        });
}

void FolderTree::apply_children(const Gtk::TreeIter& node, const FolderListing& listing) {
    if (holds_placeholder(node) || filling(node)) return;
    auto children = node->children();
    std::unordered_set<std::string> now;
    for (const FolderEntry& entry : listing.entries) now.insert(entry.name);
    std::unordered_set<std::string> kept;
    for (Gtk::TreeIter child = children.begin(); child != children.end();) {
        std::string name = child->get_value(columns_.name);
        if (now.count(name) > 0) {
            kept.insert(std::move(name));
            ++child;
        } else {
            child = store_->erase(child);
        }
    }
    // The children and the listing are both in name order: a new child goes where the
    // listing has it.
    int position = 0;
    for (const FolderEntry& entry : listing.entries) {
        if (kept.count(entry.name) == 0) insert_child(node, position, entry);
        ++position;
    }
}

void FolderTree::forget_expanded_below(const Gtk::TreeIter& node) {
    for (const Gtk::TreeIter& child : node->children()) {
        if (!child->get_value(columns_.expanded)) continue;
        (*child)[columns_.expanded] = false;
        forget_expanded_below(child);
    }
}

void FolderTree::forget_gone_folder(const std::string& folder, int error, bool afresh) {
    // Only a folder just chosen: one that goes while shown stays chosen, its list empty.
    if (!afresh || (error != ENOENT && error != ENOTDIR)) return;
    Gtk::TreeIter node = selected_node();
    if (!node || is_top_node(node) || node_path(node) != folder) return;
    // The list stays on the gone folder, empty; nothing else is chosen in its place.
    removing_node_ = true;
    store_->erase(node);
    view_.get_selection()->unselect_all();
    removing_node_ = false;
    selected_node_ = nullptr;
    report_error(std::make_exception_ptr(
        InvalidOperationError(display_file_name(folder) + ": フォルダが見つかりません。")));
}

void FolderTree::expand_one_level(const Gtk::TreeIter& node) {
    // The expansion itself starts the reading (on_view_test_expand_row); a node whose children
    // are late shows the placeholder's caption meanwhile.
    Gtk::TreePath path = store_->get_path(node);
    if (view_.row_expanded(path))
        fill_children(node);
    else
        view_.expand_to_path(path);
}

Gtk::TreeIter FolderTree::find_child(const Gtk::TreeIter& node, const std::string& name) const {
    for (const Gtk::TreeIter& child : node->children())
        if (!child->get_value(columns_.placeholder) && child->get_value(columns_.name) == name)
            return child;
    return {};
}

void FolderTree::select(const Gtk::TreeIter& node) { view_.set_cursor(store_->get_path(node)); }

Gtk::TreeIter FolderTree::selected_node() const {
    // GTK's selection is not const-correct; reading it changes nothing.
    return const_cast<Gtk::TreeView&>(view_).get_selection()->get_selected();
}

std::string FolderTree::path() const {
    Gtk::TreeIter node = selected_node();
    return node ? node_path(node) : std::string();
}

bool FolderTree::has_selection() const { return view_.get_selection()->count_selected_rows() > 0; }

void FolderTree::set_path(const std::string& path) {
    std::string target = absolute_path(path);
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0)
        throw InvalidPathError(display_file_name(path) + ": " + g_strerror(errno));
    if (!walk_ && has_selection() && this->path() == target) return;

    Gtk::TreeIter top = store_->children().begin();
    walk_ = Walk{path_components(target), Gtk::TreeRowReference(store_, store_->get_path(top)),
                 false, target};
    expand_one_level(top);
    continue_walk();
}

void FolderTree::continue_walk() {
    while (walk_) {
        Gtk::TreeIter node;
        if (walk_->node.is_valid()) node = store_->get_iter(walk_->node.get_path());
        if (!node) {
            // The way went while it was read.
            walk_.reset();
            view_.get_selection()->unselect_all();
            return;
        }
        if (walk_->names.empty()) {
            bool late = walk_->late;
            walk_.reset();
            select(node);
            // Whoever moved the tree has shown what was there then; this is what was asked for.
            if (late) scroll_selected_into_view();
            return;
        }
        if (!fill_children(node)) {
            if (!filling(node)) {
                walk_->late = true;
                return;  // on again once its children are read
            }
            finish_filling(node);
        }
        Gtk::TreeIter child = find_child(node, walk_->names.front());
        if (!child) {
            // No node for this folder, and so none for anything below it.
            walk_.reset();
            view_.get_selection()->unselect_all();
            return;
        }
        walk_->names.erase(walk_->names.begin());
        walk_->node = Gtk::TreeRowReference(store_, store_->get_path(child));
        expand_one_level(child);
    }
}

void FolderTree::expand_selected() {
    if (Gtk::TreeIter node = selected_node()) expand_one_level(node);
}

void FolderTree::scroll_selected_into_view() {
    Gtk::TreeIter node = selected_node();
    if (!node) return;
    Gtk::TreePath path = store_->get_path(node);
    Gtk::TreePath parent = path;
    if (parent.up() && parent.size() > 0) view_.expand_to_path(parent);
    view_.scroll_to_row(path);
}

bool FolderTree::on_view_test_expand_row(const Gtk::TreeIter& node, const Gtk::TreePath&) {
    bool refused = false;
    guarded([&] {
        if (expanding_filled_) return;
        bool unread = holds_placeholder(node);
        if (unread) fill_children(node);
        if (Fill* fill = filling_of(node)) {
            fill->expand = true;
            refused = true;
        } else if (!unread) {
            refresh_children(node);
        }
    });
    return refused;
}

bool FolderTree::on_view_test_collapse_row(const Gtk::TreeIter& node, const Gtk::TreePath& path) {
    // GTK would leave a hidden selected node unselected; the collapsed node takes its place.
    guarded([&] {
        Gtk::TreeIter selected = selected_node();
        if (selected && path.is_ancestor(store_->get_path(selected))) select(node);
    });
    return false;
}

void FolderTree::on_selection_changed() {
    if (removing_node_) return;
    Gtk::TreeIter selected = selected_node();
    selected_node_ = selected ? selected.gobj()->user_data : nullptr;
    guarded([&] { selection_signal_.emit(); });
}

void FolderTree::on_view_row_activated(const Gtk::TreePath& path, Gtk::TreeViewColumn*) {
    guarded([&] { toggle(path); });
}

}  // namespace qm
