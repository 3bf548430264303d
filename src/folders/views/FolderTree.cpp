#include "folders/views/FolderTree.h"

#include "base/Errors.h"
#include "base/GHandles.h"
#include "base/Text.h"
#include "folders/FolderEntries.h"
#include "folders/views/FileList.h"

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace qm {
namespace {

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

FolderTree::FolderTree()
    // A plain GTK store in gtkmm's clothes: gtkmm's own type routes every call GTK makes on the
    // model through C++, which makes expanding a large folder several times slower.
    : store_(Glib::wrap(gtk_tree_store_newv(static_cast<gint>(columns_.size()),
                                            const_cast<GType*>(columns_.types())))),
      menu_(view_) {
    set_shadow_type(Gtk::SHADOW_IN);
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    view_.set_model(store_);
    view_.set_headers_visible(false);
    view_.set_show_expanders(false);  // our own arrows, so that the top node has none
    view_.set_level_indentation(kIndent);
    view_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
    view_.set_search_column(columns_.name);
    build_column();
    add(view_);

    view_.signal_test_expand_row().connect(sigc::mem_fun(*this, &FolderTree::on_test_expand_row),
                                           false);
    selection_changed_ = view_.get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &FolderTree::on_selection_changed));
    view_.signal_test_collapse_row().connect(
        sigc::mem_fun(*this, &FolderTree::on_test_collapse_row), false);
    view_.signal_row_expanded().connect([this](const Gtk::TreeIter& node, const Gtk::TreePath&) {
        (*node)[columns_.expanded] = true;
    });
    view_.signal_row_collapsed().connect([this](const Gtk::TreeIter& node, const Gtk::TreePath&) {
        (*node)[columns_.expanded] = false;
        forget_expanded_below(node);
    });
    view_.signal_row_activated().connect(sigc::mem_fun(*this, &FolderTree::on_row_activated));
    view_.signal_button_press_event().connect(sigc::mem_fun(*this, &FolderTree::on_button_press),
                                              false);
    view_.signal_key_press_event().connect(sigc::mem_fun(*this, &FolderTree::on_key_press), false);
    view_.signal_popup_menu().connect(sigc::mem_fun(*this, &FolderTree::on_popup_menu), false);

    Gtk::TreeIter top = store_->append();
    (*top)[columns_.name] = "/";
    add_placeholder(top);
    expand_one_level(top);
    select(top);
    show_all_children();
}

FolderTree::~FolderTree() {
    // The view outlives our other members while it is torn down; it must not call back.
    selection_changed_.reset();
    set_list_view(nullptr);
}

void FolderTree::build_column() {
    arrow_cell_.set_fixed_size(16, 16);
    column_.pack_start(arrow_cell_, false);
    column_.pack_start(icon_cell_, false);
    column_.pack_start(name_cell_, true);
    column_.set_cell_data_func(name_cell_, sigc::mem_fun(*this, &FolderTree::render_name));
    column_.set_cell_data_func(arrow_cell_, sigc::mem_fun(*this, &FolderTree::render_arrow));
    column_.set_cell_data_func(icon_cell_, sigc::mem_fun(*this, &FolderTree::render_icon));
    view_.append_column(column_);
    name_cell_.signal_edited().connect(sigc::mem_fun(*this, &FolderTree::on_edited));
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
    static_cast<Gtk::CellRendererText*>(cell)->property_text() = caption(node);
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

void FolderTree::fill_children(const Gtk::TreeIter& node) {
    auto children = node->children();
    if (children.empty() || !(*children.begin())[columns_.placeholder]) return;
    Gtk::TreeIter placeholder = children.begin();
    FolderListing listing = read_subfolders_now(node_path(node));

    // Each child put in front, last first, so that no insert walks its siblings.
    for (auto entry = listing.entries.rbegin(); entry != listing.entries.rend(); ++entry)
        insert_child(node, 0, *entry);
    store_->erase(placeholder);
}

void FolderTree::refresh_children(const Gtk::TreeIter& node) {
    auto row = std::make_shared<Gtk::TreeRowReference>(store_, store_->get_path(node));
    children_reader_.start(
        node_path(node), {ItemKind::folders, ItemKind::hidden}, [this, row](FolderListing listing) {
            if (!row->is_valid() || !listing.readable) return;
            guarded([&] { apply_children(store_->get_iter(row->get_path()), listing); });
        });
}

void FolderTree::apply_children(const Gtk::TreeIter& node, const FolderListing& listing) {
    auto children = node->children();
    if (!children.empty() && (*children.begin())[columns_.placeholder]) return;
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

void FolderTree::on_list_unreadable(const std::string& folder, int error, bool afresh) {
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
    fill_children(node);
    view_.expand_to_path(store_->get_path(node));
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
    if (has_selection() && this->path() == target) return;

    Gtk::TreeIter node = store_->children().begin();
    expand_one_level(node);
    for (const std::string& name : path_components(target)) {
        Gtk::TreeIter child = find_child(node, name);
        if (!child) {
            // No node for this folder, and so none for anything below it.
            view_.get_selection()->unselect_all();
            return;
        }
        expand_one_level(child);
        node = child;
    }
    select(node);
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

void FolderTree::set_list_view(FileList* list) {
    if (list_ == list) return;
    FileList* previous = list_;
    list_ = list;
    if (previous) previous->set_tree_view(nullptr);
    list_unreadable_.reset();
    if (!list_) return;
    list_->set_tree_view(this);
    list_unreadable_ =
        list_->signal_unreadable().connect(sigc::mem_fun(*this, &FolderTree::on_list_unreadable));
    if (has_selection()) list_->set_folder(path());
}

bool FolderTree::on_test_expand_row(const Gtk::TreeIter& node, const Gtk::TreePath&) {
    guarded([&] {
        auto children = node->children();
        if (!children.empty() && (*children.begin())[columns_.placeholder])
            fill_children(node);
        else
            refresh_children(node);
    });
    return false;
}

bool FolderTree::on_test_collapse_row(const Gtk::TreeIter& node, const Gtk::TreePath& path) {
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
    guarded([&] {
        if (list_ && has_selection()) list_->set_folder(path());
        selection_signal_.emit();
    });
}

void FolderTree::on_row_activated(const Gtk::TreePath& path, Gtk::TreeViewColumn*) {
    guarded([&] { toggle(path); });
}

}  // namespace qm
