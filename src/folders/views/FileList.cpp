#include "folders/views/FileList.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "folders/Worker.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace qm {
namespace {

// Main-loop time given to adding rows per idle call, so that the window stays responsive; on a
// busy machine a slice can take twice as long.
constexpr auto kFillSlice = std::chrono::milliseconds(12);
// Rows that a view takes with its model at once, without a signal per row: the view spends
// half a microsecond on each (twice that on a busy machine), a third of what a row added by a
// signal costs it.
constexpr std::size_t kRowsAtOnce = 15000;
// Added or removed rows past which a listing read again is shown afresh rather than changed
// row by row, each such row costing the view a signal.
constexpr std::size_t kMostRowChanges = 4000;

}  // namespace

FileList::FileList()
    : menu_(view_),
      rows_({[this](int row) { model_.insert(row); }, [this](int row) { model_.changed(row); },
             [this](int row) { model_.remove(row); }}) {
    set_shadow_type(Gtk::SHADOW_IN);
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    build_columns();
    show_model(FileListModel());
    view_.get_accessible()->set_name("ファイル一覧");
    add(view_);
    selection_changed_ = view_.get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &FileList::on_selection_changed));
    view_.signal_button_press_event().connect(sigc::mem_fun(*this, &FileList::on_view_button_press),
                                              false);
    view_.signal_key_press_event().connect(sigc::mem_fun(*this, &FileList::on_view_key_press),
                                           false);
    view_.signal_popup_menu().connect(sigc::mem_fun(*this, &FileList::on_view_popup_menu), false);
    // Rows drag out to other programs as their files' addresses.
    GtkTargetEntry uris{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_tree_view_enable_model_drag_source(view_.gobj(), GDK_BUTTON1_MASK, &uris, 1,
                                           GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_LINK));
    view_.signal_drag_data_get().connect(sigc::mem_fun(*this, &FileList::on_view_drag_data_get));
    name_cell_.signal_edited().connect(sigc::mem_fun(*this, &FileList::on_name_cell_edited));
    name_cell_.signal_editing_canceled().connect(
        [this] { name_cell_.property_editable() = false; });
    show_all_children();
}

FileList::~FileList() {
    // The view outlives our other members while it is torn down; it must not call back.
    selection_changed_.reset();
    fill_idle_.reset();
}

const FolderEntry& FileList::entry_at(int row) const {
    if (row < 0 || row >= row_count())
        throw std::out_of_range("no row " + std::to_string(row) + " in the file list");
    return rows_.entries()[static_cast<std::size_t>(row)];
}

std::string FileList::item_path(int row) const { return join_path(folder_, entry_at(row).name); }

std::vector<std::string> FileList::selected_paths() const {
    std::vector<std::string> paths;
    if (selected_ && *selected_ < row_count()) paths.push_back(item_path(*selected_));
    return paths;
}

void FileList::set_folder(const std::string& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    read_afresh_ = true;
    clear_rows();
    if (folder_.empty()) {
        watch_.stop();
        read();
        return;
    }
    // Read once the watch is in place, so that no change falls between the two.
    loaded_ = false;
    reader_.cancel();
    items_reader_.cancel();
    watch_.watch(
        folder_, [this](FolderChanges changes) { on_watch_report(std::move(changes)); },
        [this] { read(); });
}

void FileList::set_shown_kinds(ItemKinds types) {
    if (types == shown_kinds_) return;
    shown_kinds_ = types;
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
    if (!folder_.empty()) reading_again_.emit();
    read();
}

void FileList::read() {
    fill_idle_.reset();
    reported_while_checking_.reset();
    read_again_after_this_ = false;
    items_reader_.cancel();
    changed_names_.clear();
    if (folder_.empty()) {
        reader_.cancel();
        show_listing(FolderListing{});
        return;
    }
    loaded_ = false;
    // A folder shown afresh shows its first rows at once; one read again keeps its rows
    // until the new ones are all there.
    FolderReader::Done first;
    FolderReader::Counted counted;
    if (rows_.empty()) {
        first = [this](FolderListing part) { show_first_rows(std::move(part)); };
        counted = [this](std::size_t count) { expect_rows(count); };
    }
    reader_.start(
        folder_, shown_kinds_, [this](FolderListing listing) { show_listing(std::move(listing)); },
        FolderReader::ReadWith::fastest, std::move(first), std::move(counted));
}

// A large folder's first rows, with empty rows after them for those still being read: the view
// takes its rows while the workers read the items, and the scroll bar has its size at once.
void FileList::show_first_rows(FolderListing part) {
    if (!rows_.empty() || loaded_) return;
    take_rows(part);
    placeholders_ = true;
    show_rows(std::max(rows_.size(), part.expected_entries));
}

// More of a large folder's names are read: the empty rows grow to the number they promise, so
// that the view takes them while the items are still being read. While nobody has scrolled or
// chosen a row yet, the view takes the first of them with a new model, which costs it a third
// of what each row added one by one does.
void FileList::expect_rows(std::size_t count) {
    if (!placeholders_ || loaded_ || count <= fill_target_) return;
    if (filled_ < std::min(count, kRowsAtOnce) && !selected_ &&
        view_.get_vadjustment()->get_value() == 0) {
        show_rows(count);
        return;
    }
    fill_target_ = count;
    keep_filling();
}

void FileList::report_unreadable(int error, bool afresh) {
    unreadable_.emit(folder_, error, afresh);
}

void FileList::show_listing(FolderListing listing) {
    const bool readable = listing.readable;
    const bool afresh = std::exchange(read_afresh_, false);
    clear_selection();
    selected_.reset();
    if (std::exchange(placeholders_, false) &&
        filled_ <= listing.entries.size() + kMostRowChanges) {
        take_rows(listing);
        // The view's rows were made for the expected count: only the difference is left.
        fill_target_ = rows_.size();
        while (filled_ > fill_target_) model_.remove(static_cast<int>(--filled_));
        view_.queue_draw();
        keep_filling();
    } else if (!show_listing_as_changes(listing)) {
        take_rows(listing);
        show_rows(rows_.size());
    }
    if (!readable) report_unreadable(listing.error, afresh);
}

void FileList::take_rows(FolderListing& listing) {
    rows_.take(listing);
    content_types_.assign(rows_.content_types().size(), std::nullopt);
}

// The first rows go to the view with its model, which costs no signal per row; the rest follow
// a slice per idle call, so that attaching 100,000 rows never holds up the window.
void FileList::show_rows(std::size_t count) {
    FileListModel model;
    fill_target_ = count;
    filled_ = std::min(count, kRowsAtOnce);
    model.resize_unshown(static_cast<int>(filled_));
    show_model(std::move(model));
    keep_filling();
}

void FileList::keep_filling() {
    if (filled_ < fill_target_) {
        if (!fill_idle_)
            fill_idle_ =
                Glib::signal_idle().connect(sigc::mem_fun(*this, &FileList::fill_some_rows));
    } else if (!placeholders_) {
        finish_loading();
    }
}

bool FileList::show_listing_as_changes(FolderListing& listing) {
    // Read again with other kinds of items (hidden ones on or off) or after the watch lost
    // track: the rows that stay keep their place in the view.
    if (filled_ != rows_.size()) return false;
    bool taken = rows_.take_as_changes(listing, kMostRowChanges, [this] {
        content_types_.assign(rows_.content_types().size(), std::nullopt);
        filled_ = fill_target_ = rows_.size();
    });
    if (!taken) return false;
    // The rows that stayed may show new sizes, times or types.
    view_.queue_draw();
    finish_loading();
    return true;
}

void FileList::fill_rows() {
    auto deadline = std::chrono::steady_clock::now() + kFillSlice;
    while (filled_ < fill_target_) {
        for (std::size_t end = std::min(fill_target_, filled_ + 256); filled_ < end; ++filled_)
            model_.insert(static_cast<int>(filled_));
        if (std::chrono::steady_clock::now() > deadline) return;
    }
}

bool FileList::fill_some_rows() {
    bool more = false;
    guarded([&] {
        fill_rows();
        more = filled_ < fill_target_;
        if (!more && !placeholders_) finish_loading();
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
    rows_.clear();
    filled_ = fill_target_ = 0;
    placeholders_ = false;
    content_types_.clear();
    show_model(FileListModel());
    selected_.reset();
}

void FileList::show_model(FileListModel model) {
    // A chosen row is let go of the view's usual way, which tells the selection.
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view_.gobj()), nullptr,
                                         nullptr))
        model_.let_go();
    model_ = std::move(model);
    view_.show_model(model_.gobj());
}

void FileList::on_watch_report(FolderChanges changes) {
    if (changes.check_all) {
        check_every_item();
        return;
    }
    // The folder's ".hidden" file names items to hide, whose rows change with it.
    if (!shown_kinds_.contains(ItemKind::hidden) && changes.names.count(".hidden"))
        check_every_item();
    if (reported_while_checking_)
        reported_while_checking_->insert(changes.names.begin(), changes.names.end());
    if (changes.whole_folder || read_again_after_this_) {
        if (loaded_)
            read_again();
        else
            read_again_after_this_ = true;
        return;
    }
    changed_names_.merge(changes.names);
    if (loaded_ && !items_reader_.busy()) read_changed_items();
}

void FileList::check_every_item() {
    if (folder_.empty()) return;
    if (!loaded_) {
        read_again_after_this_ = true;
        return;
    }
    reported_while_checking_.emplace();
    reader_.start(folder_, shown_kinds_, [this](FolderListing now) {
        std::set<std::string> reported =
            std::exchange(reported_while_checking_, std::nullopt).value_or(std::set<std::string>{});
        if (now.readable) apply_check(std::move(now), reported);
    });
}

void FileList::apply_check(FolderListing now, const std::set<std::string>& reported) {
    // Their own reading, later than this one, has the items reported meanwhile, or will.
    std::set<std::string> differing;
    FolderListing changed = rows_.differences(std::move(now), reported, differing);
    if (!differing.empty()) apply_changed_items(differing, std::move(changed));
}

// Only the items named are read again, on a worker, and their rows added, removed or redrawn
// where they stand: the selection, the cursor and the scroll position stay.
void FileList::read_changed_items() {
    if (changed_names_.empty()) return;
    std::set<std::string> names = std::move(changed_names_);
    changed_names_.clear();
    items_reader_.start_items(folder_, names, shown_kinds_, [this, names](FolderListing now) {
        if (now.readable) apply_changed_items(names, std::move(now));
        if (!loaded_) return;
        if (read_again_after_this_)
            read_again();
        else
            read_changed_items();
    });
}

void FileList::apply_changed_items(const std::set<std::string>& names, FolderListing now) {
    if (!rows_.apply(names, std::move(now))) return;
    filled_ = fill_target_ = rows_.size();
    sync_selected_row();
}

void FileList::sync_selected_row() {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view_.gobj()), &model, &iter))
        selected_ = row_of(model, &iter);
    else
        selected_.reset();
}

int FileList::move_to_sorted_place(int row) {
    auto to = static_cast<int>(rows_.move_to_sorted_place(static_cast<std::size_t>(row)));
    if (to == row) return row;
    // Moved, not removed and added: the row keeps its selection.
    model_.move(row, to);
    sync_selected_row();
    return to;
}

}  // namespace qm
