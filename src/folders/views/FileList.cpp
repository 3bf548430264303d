#include "folders/views/FileList.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "folders/views/FolderTree.h"

#include <chrono>
#include <memory>
#include <utility>

namespace qm {
namespace {

// Main-loop time given to filling rows per idle call, so that the window stays responsive.
constexpr auto kFillSlice = std::chrono::milliseconds(8);

GObjectRef<GtkListStore> new_row_store() {
    return GObjectRef<GtkListStore>::adopt(gtk_list_store_new(1, G_TYPE_INT));
}

// Lets go of the rows of a large folder in a later idle call, apart from the work that
// replaced them, so that the two never add up to one long stall.
template <class T>
void release_later(T&& rows) {
    auto held = std::make_shared<T>(std::forward<T>(rows));
    Glib::signal_idle().connect_once([held] {}, Glib::PRIORITY_LOW);
}

}  // namespace

FileList::FileList() : menu_(view_) {
    set_shadow_type(Gtk::SHADOW_IN);
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    build_columns();
    set_store(new_row_store());
    add(view_);
    selection_changed_ = view_.get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &FileList::on_selection_changed));
    view_.signal_button_press_event().connect(sigc::mem_fun(*this, &FileList::on_button_press),
                                              false);
    view_.signal_key_press_event().connect(sigc::mem_fun(*this, &FileList::on_key_press), false);
    view_.signal_popup_menu().connect(sigc::mem_fun(*this, &FileList::on_popup_menu), false);
    name_cell_.signal_edited().connect(sigc::mem_fun(*this, &FileList::on_edited));
    name_cell_.signal_editing_canceled().connect(
        [this] { name_cell_.property_editable() = false; });
    show_all_children();
}

FileList::~FileList() {
    // The view outlives our other members while it is torn down; it must not call back.
    selection_changed_.reset();
    fill_idle_.reset();
    set_tree_view(nullptr);
}

const FolderEntry& FileList::entry_at(int row) const {
    if (row < 0 || row >= row_count())
        throw std::out_of_range("no row " + std::to_string(row) + " in the file list");
    return rows_[static_cast<std::size_t>(row)];
}

std::string FileList::item_path(int row) const { return join_path(folder_, entry_at(row).name); }

void FileList::set_tree_view(FolderTree* tree) {
    if (tree_ == tree) return;
    FolderTree* previous = tree_;
    tree_ = tree;
    if (previous) previous->set_list_view(nullptr);
    if (tree_) tree_->set_list_view(this);
}

void FileList::set_folder(const std::string& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    clear_rows();
    if (folder_.empty())
        watch_.stop();
    else
        watch_.watch(folder_, [this] { on_watch_report(); });
    read();
}

void FileList::set_object_types(ItemKinds types) {
    if (types == object_types_) return;
    object_types_ = types;
    clear_selection();
    read_again();
}

void FileList::when_loaded(std::function<void()> then) {
    if (loaded_)
        then();
    else
        when_loaded_.push_back(std::move(then));
}

void FileList::read_again() {
    // After a path for which the tree had no node, the tree catches up with the list.
    if (tree_ && !folder_.empty() && tree_->path() != folder_)
        quietly([&] { tree_->set_path(folder_); });
    read();
}

void FileList::read() {
    fill_idle_.reset();
    read_again_after_this_ = false;
    if (folder_.empty()) {
        reader_.cancel();
        show_listing(FolderListing{});
        return;
    }
    loaded_ = false;
    reader_.start(folder_, object_types_,
                  [this](FolderListing listing) { show_listing(std::move(listing)); });
}

void FileList::show_listing(FolderListing listing) {
    clear_selection();
    if (!listing.readable) guarded([&] { unreadable_.emit(folder_); });
    release_later(std::exchange(rows_, std::move(listing.entries)));
    content_type_names_ = std::move(listing.content_types);
    content_types_.assign(content_type_names_.size(), std::nullopt);
    // The first rows go into a store that no view shows yet, which is the cheap way; the view
    // then takes it, and the rest follow a slice per idle call, so that attaching 100,000
    // rows at once never holds up the window.
    GObjectRef<GtkListStore> store = new_row_store();
    filled_ = 0;
    fill_rows(store.get());
    set_store(std::move(store));
    selected_.reset();
    if (filled_ < rows_.size())
        fill_idle_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &FileList::fill_some_rows));
    else
        finish_loading();
}

void FileList::fill_rows(GtkListStore* store) {
    auto deadline = std::chrono::steady_clock::now() + kFillSlice;
    const std::size_t count = rows_.size();
    while (filled_ < count) {
        for (std::size_t end = std::min(count, filled_ + 256); filled_ < end; ++filled_)
            gtk_list_store_insert_with_values(store, nullptr, -1, 0, static_cast<int>(filled_), -1);
        if (std::chrono::steady_clock::now() > deadline) return;
    }
}

bool FileList::fill_some_rows() {
    bool more = false;
    guarded([&] {
        fill_rows(store_.get());
        more = filled_ < rows_.size();
        if (!more) finish_loading();
    });
    return more;
}

void FileList::finish_loading() {
    loaded_ = true;
    std::vector<std::function<void()>> waiting = std::move(when_loaded_);
    when_loaded_.clear();
    for (auto& then : waiting) guarded(then);
    if (read_again_after_this_ && loaded_) read_again();
}

void FileList::clear_rows() {
    clear_selection();
    fill_idle_.reset();
    release_later(std::exchange(rows_, {}));
    filled_ = 0;
    content_type_names_.clear();
    content_types_.clear();
    set_store(new_row_store());
    selected_.reset();
}

void FileList::set_store(GObjectRef<GtkListStore> store) {
    gtk_tree_view_set_model(view_.gobj(), GTK_TREE_MODEL(store.get()));
    release_later(std::exchange(store_, std::move(store)));
}

void FileList::on_watch_report() {
    if (loaded_)
        read_again();
    else
        read_again_after_this_ = true;
}

}  // namespace qm
