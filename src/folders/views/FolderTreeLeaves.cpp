// Folders without subfolders lose their expander once that is known: the children of a node
// just filled are looked into off the main thread, each up to its first subfolder. An expanded
// node's children are brought into view.
#include "folders/Worker.h"
#include "folders/reading/FolderEntries.h"
#include "folders/views/FolderTree.h"

#include <iterator>
#include <unordered_set>

namespace qm {
namespace {

// The main loop's time per slice of arrows taken away.
constexpr auto kLeavesSlice = std::chrono::milliseconds(12);

}  // namespace

struct LeafCheck {
    FolderTree* tree = nullptr;  // cleared when the tree no longer wants the result
    Gtk::TreeRowReference parent;
    std::vector<std::string> names, paths;
    std::vector<std::string> leaves;  // the names of those without a subfolder
};

void FolderTree::look_for_leaves(const Gtk::TreeIter& node) {
    auto check = std::make_shared<LeafCheck>();
    check->tree = this;
    check->parent = Gtk::TreeRowReference(store_, store_->get_path(node));
    for (const Gtk::TreeIter& child : node->children()) {
        if (!holds_placeholder(child)) continue;
        check->names.push_back(child->get_value(columns_.name));
        check->paths.push_back(node_path(child));
    }
    if (check->names.empty()) return;
    leaf_checks_.push_back(check);
    run_on_worker(
        [check] {
            std::vector<std::string> leaves;
            for (std::size_t i = 0; i < check->paths.size(); ++i)
                if (has_subfolders(check->paths[i]) == false) leaves.push_back(check->names[i]);
            check->leaves = std::move(leaves);
        },
        [check] {
            if (FolderTree* tree = check->tree) tree->on_leaves_found(check);
        });
}

void FolderTree::on_leaves_found(const std::shared_ptr<LeafCheck>& check) {
    std::erase(leaf_checks_, check);
    check->tree = nullptr;
    if (!check->parent.is_valid() || check->leaves.empty()) return;
    leaf_arrows_.push_back({check->parent, std::unordered_set<std::string>(
                                               std::make_move_iterator(check->leaves.begin()),
                                               std::make_move_iterator(check->leaves.end()))});
    if (!leaves_idle_)
        leaves_idle_ =
            Glib::signal_idle().connect(sigc::mem_fun(*this, &FolderTree::on_leaves_idle));
}

// Each arrow taken away costs the view a few signals: 10,000 of them hold the window for a fifth
// of a second, so they go a slice per idle call.
bool FolderTree::on_leaves_idle() {
    bool more = false;
    guarded([&] {
        const auto until = std::chrono::steady_clock::now() + kLeavesSlice;
        while (!leaf_arrows_.empty()) {
            if (!drop_leaf_arrows(leaf_arrows_.front(), until)) {
                more = true;
                return;
            }
            leaf_arrows_.erase(leaf_arrows_.begin());
        }
    });
    return more;
}

bool FolderTree::drop_leaf_arrows(LeafArrows& arrows, std::chrono::steady_clock::time_point until) {
    if (!arrows.parent.is_valid()) return true;
    Gtk::TreeIter node = store_->get_iter(arrows.parent.get_path());
    // Each slice walks the children afresh: no iterator is kept over a change of the tree.
    std::size_t seen = 0;
    for (const Gtk::TreeIter& child : node->children()) {
        if (arrows.leaves.empty()) break;
        if ((++seen & 63) == 0 && std::chrono::steady_clock::now() >= until) return false;
        auto leaf = arrows.leaves.find(child->get_value(columns_.name));
        if (leaf == arrows.leaves.end()) continue;
        arrows.leaves.erase(leaf);
        // A reading under way fills the placeholder; it tells the truth soon enough.
        if (!holds_placeholder(child) || reading(child) || filling(child)) continue;
        store_->erase(child->children().begin());
    }
    return true;
}
void FolderTree::forget_leaf_checks() {
    for (const auto& check : leaf_checks_) check->tree = nullptr;
    leaf_checks_.clear();
    leaves_idle_.reset();
    leaf_arrows_.clear();
}

// As much of the node's children as the view holds, the node itself kept in sight.
void FolderTree::bring_children_into_view(const Gtk::TreePath& path) {
    Gtk::TreeIter node = store_->get_iter(path);
    if (!node || node->children().empty()) return;
    Gtk::TreePath last = path;
    last.push_back(static_cast<int>(node->children().size()) - 1);
    Gdk::Rectangle first, visible, lastCell;
    view_.get_background_area(path, column_, first);
    view_.get_background_area(last, column_, lastCell);
    view_.get_visible_rect(visible);
    // The areas are in the view's window coordinates, the visible rectangle in the tree's.
    int unused = 0, top = 0, lastBottom = 0;
    view_.convert_bin_window_to_tree_coords(0, first.get_y(), unused, top);
    view_.convert_bin_window_to_tree_coords(0, lastCell.get_y() + lastCell.get_height(), unused,
                                            lastBottom);
    if (lastBottom <= visible.get_y() + visible.get_height()) return;
    if (lastBottom - top <= visible.get_height())
        view_.scroll_to_row(last, 1.0);
    else
        view_.scroll_to_row(path, 0.0);
}

}  // namespace qm
