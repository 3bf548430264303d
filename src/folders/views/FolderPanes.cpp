#include "folders/views/FolderPanes.h"

#include "base/Errors.h"
#include "base/FileSystem.h"
#include "base/GHandles.h"
#include "base/Text.h"
#include "folders/FolderAccess.h"
#include "folders/PathRules.h"
#include "folders/views/ItemActions.h"

namespace qm {

FolderPanes::Link::Link(FolderTree& tree, FileList& list) : tree_(tree), list_(list) {
    selection_changed_ = tree_.signal_selection_changed().connect(
        sigc::mem_fun(*this, &Link::on_tree_selection_changed));
    selected_renamed_ = tree_.signal_selected_renamed().connect(
        sigc::mem_fun(*this, &Link::on_tree_selection_changed));
    list_unreadable_ =
        list_.signal_unreadable().connect(sigc::mem_fun(tree_, &FolderTree::forget_gone_folder));
    reading_again_ =
        list_.signal_reading_again().connect(sigc::mem_fun(*this, &Link::on_list_reading_again));
    on_tree_selection_changed();
}

void FolderPanes::Link::on_tree_selection_changed() {
    if (tree_.has_selection()) list_.set_folder(tree_.path());
}

void FolderPanes::Link::on_list_reading_again() {
    // After a path for which the tree had no node, the tree catches up with the list.
    if (tree_.path() != list_.folder()) quietly([&] { tree_.set_path(list_.folder()); });
}

FolderPanes::FolderPanes(FolderTree::ReadSubfolders read) : tree_(std::move(read)) {
    // Says why a folder cannot be listed. Connected before the tree, so that the tree's own
    // report of a folder found gone, which drops its node, is the one left standing.
    list_.signal_unreadable().connect(
        [this](const std::string&, int error, bool) { message_.emit(folder_error_text(error)); });
    link_.emplace(tree_, list_);
    list_.set_sensitive(false);
    list_.signal_change().connect(sigc::mem_fun(*this, &FolderPanes::on_list_change));
    list_.signal_activate().connect(sigc::mem_fun(*this, &FolderPanes::on_list_activate));
    for (Gtk::TreeView* view : {&tree_.view(), &list_.view()}) {
        view->signal_key_press_event().connect(
            sigc::mem_fun(*this, &FolderPanes::on_view_key_press), false);
    }
}

bool FolderPanes::on_view_key_press(GdkEventKey* event) {
    if (event->keyval != GDK_KEY_Up && event->keyval != GDK_KEY_KP_Up) return false;
    if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_MOD1_MASK) return false;
    quietly([&] { go_to_parent_folder(); });
    return true;
}

void FolderPanes::go_to_parent_folder() {
    const std::string folder = current_folder();
    if (folder.empty() || folder == "/") return;
    show_folder(parent_folder(folder));
}

void FolderPanes::show_folder(const std::string& folder) {
    tree_.set_path(folder);
    if (tree_.has_selection()) tree_.scroll_selected_into_view();
}

void FolderPanes::open_location(const std::string& path) {
    bool finished = quietly([&] {
        std::string folder = path;
        std::string fileName;
        if (list_.get_sensitive()) {
            if (file_exists(path)) fileName = file_name_part(path);
            folder = folder_part(path);
        }
        list_.set_sensitive(true);
        tree_.set_path(folder);
        if (tree_.has_selection()) {
            tree_.expand_selected();
            tree_.scroll_selected_into_view();
        }
        if (fileName.empty()) return;
        // The list reads its folder in the background; the row is chosen once it is all there.
        list_.when_loaded([this, shown = display_file_name(fileName)] {
            quietly([&] {
                const int rows = list_.row_count();
                for (int row = 0; row < rows; ++row) {
                    if (same_text_ignoring_case(list_.shown_name(row), shown))
                        list_.select_row(row);
                }
            });
        });
    });
    if (!finished) list_.set_sensitive(true);
}

void FolderPanes::open_dropped_uris(const std::vector<std::string>& uris, bool onFileList) {
    quietly([&] {
        if (uris.empty()) return;
        // Only the first item counts, and only when it is a file or folder of this machine: a
        // file URI naming another host must not show the local file of the same path.
        // (glibmm's filename_from_uri with a host frees the path twice: the C call is used.)
        GCharPtr host;
        GCharPtr path(g_filename_from_uri(uris.front().c_str(), out_ptr(host), nullptr));
        if (!path) return;
        if (host && g_strcmp0(host.get(), "localhost") != 0 &&
            g_strcmp0(host.get(), g_get_host_name()) != 0)
            return;
        if (onFileList && directory_exists(path.get())) {
            list_.set_sensitive(true);
            show_folder(path.get());
            if (tree_.has_selection()) tree_.expand_selected();
            return;
        }
        open_location(path.get());
    });
}

void FolderPanes::set_hidden_files_shown(bool shown) {
    ItemKinds kinds = list_.shown_kinds();
    list_.set_shown_kinds(shown ? kinds.with(ItemKind::hidden) : kinds.without(ItemKind::hidden));
}

void FolderPanes::on_list_change(int, FileList::RowChange change) {
    if (change == FileList::RowChange::state) announce_chosen_item();
}

void FolderPanes::announce_chosen_item() {
    std::optional<int> row = list_.selected_row();
    if (!row) return;
    item_chosen_.emit(list_.item_path(*row));
}

void FolderPanes::on_list_activate() {
    quietly([&] {
        std::optional<int> row = list_.selected_row();
        if (!row) return;
        const std::string path = list_.item_path(*row);
        if (!path.empty() && file_exists(path))
            // The program starts later; the panes may be gone by the time it fails.
            open_with_default_program(
                path, [this, alive = std::weak_ptr<int>(lifetime_)](const std::string& text) {
                    if (!alive.expired()) message_.emit(text);
                });
    });
}

}  // namespace qm
