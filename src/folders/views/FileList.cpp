#include "folders/views/FileList.h"

#include "base/Errors.h"
#include "base/Text.h"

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

}  // namespace

FileList::FileList() : menu_(view_), folder_(folder_reports()) {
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
    return folder_.rows().entries()[static_cast<std::size_t>(row)];
}

std::string FileList::item_path(int row) const {
    return join_path(folder_.path(), entry_at(row).name);
}

std::vector<std::string> FileList::selected_paths() const {
    std::vector<std::string> paths;
    if (selected_ && *selected_ < row_count()) paths.push_back(item_path(*selected_));
    return paths;
}

void FileList::set_folder(const std::string& folder) { folder_.show(folder); }

void FileList::set_shown_kinds(ItemKinds types) {
    if (types == folder_.kinds()) return;
    clear_selection();
    folder_.set_kinds(types);
}

void FileList::when_loaded(std::function<void()> then) {
    if (loaded())
        then();
    else
        when_loaded_.push_back(std::move(then));
}

FolderModel::Reports FileList::folder_reports() {
    FolderModel::Reports reports;
    reports.added = [this](int row) { on_row_added(row); };
    reports.changed = [this](int row) { on_row_changed(row); };
    reports.removed = [this](int row) { on_row_removed(row); };
    reports.reading_in = [this] { on_reading_in(); };
    reports.first_rows = [this](std::size_t expected) { on_first_rows(expected); };
    reports.expected = [this](std::size_t count) { expect_rows(count); };
    reports.replaced = [this](bool after_first_rows) { on_rows_replaced(after_first_rows); };
    reports.changes_done = [this](bool all_may_differ) { on_changes_done(all_may_differ); };
    reports.unreadable = [this](int error, bool afresh) {
        unreadable_.emit(folder_.path(), error, afresh);
    };
    reports.reading_again = [this] { reading_again_.emit(); };
    return reports;
}

// A row past those the view holds yet comes in with the rest of the filling.
void FileList::on_row_added(int row) {
    if (static_cast<std::size_t>(row) <= filled_) {
        model_.insert(row);
        ++filled_;
    }
    ++fill_target_;
}

void FileList::on_row_changed(int row) {
    if (static_cast<std::size_t>(row) < filled_) model_.changed(row);
}

void FileList::on_row_removed(int row) {
    if (static_cast<std::size_t>(row) < filled_) {
        model_.remove(row);
        --filled_;
    }
    --fill_target_;
}

void FileList::on_reading_in() {
    clear_selection();
    selected_.reset();
    content_types_.clear();
}

// A large folder's first rows, with empty rows after them for those still being read: the view
// takes its rows while the workers read the items, and the scroll bar has its size at once.
void FileList::on_first_rows(std::size_t expected) {
    content_types_.clear();
    placeholders_ = true;
    show_rows(expected);
}

// More of a large folder's names are read: the empty rows grow to the number they promise, so
// that the view takes them while the items are still being read. While nobody has scrolled or
// chosen a row yet, the view takes the first of them with a new model, which costs it a third
// of what each row added one by one does.
void FileList::expect_rows(std::size_t count) {
    if (!placeholders_ || count <= fill_target_) return;
    if (filled_ < std::min(count, kRowsAtOnce) && !selected_ &&
        view_.get_vadjustment()->get_value() == 0) {
        show_rows(count);
        return;
    }
    fill_target_ = count;
    keep_filling();
}

void FileList::on_rows_replaced(bool after_first_rows) {
    clear_selection();
    selected_.reset();
    content_types_.clear();
    const std::size_t rows = folder_.rows().size();
    if (std::exchange(placeholders_, false) && after_first_rows &&
        filled_ <= rows + FolderModel::kMostRowChanges) {
        // The view's rows were made for the expected count: only the difference is left.
        fill_target_ = rows;
        while (filled_ > fill_target_) model_.remove(static_cast<int>(--filled_));
        view_.queue_draw();
        keep_filling();
        return;
    }
    show_rows(rows);
}

void FileList::on_changes_done(bool all_may_differ) {
    sync_selected_row();
    if (all_may_differ) view_.queue_draw();
    keep_filling();
}

// The first rows go to the view with its model, which costs no signal per row; the rest follow
// a slice per idle call, so that attaching 100,000 rows never holds up the window.
void FileList::show_rows(std::size_t count) {
    FileListModel model;
    fill_idle_.reset();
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
    } else {
        finish_loading();
    }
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
        if (!more) finish_loading();
    });
    return more;
}

void FileList::finish_loading() {
    if (!loaded()) return;
    std::vector<std::function<void()>> waiting = std::move(when_loaded_);
    when_loaded_.clear();
    for (auto& then : waiting) guarded(then);
}

void FileList::show_model(FileListModel model) {
    // A chosen row is let go of the view's usual way, which tells the selection.
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view_.gobj()), nullptr,
                                         nullptr))
        model_.let_go();
    model_ = std::move(model);
    view_.show_model(model_.gobj());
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
    auto to = static_cast<int>(folder_.rows().move_to_sorted_place(static_cast<std::size_t>(row)));
    if (to == row) return row;
    if (static_cast<std::size_t>(to) >= filled_) {
        // Its new place is among those still to be filled: the row goes there with them.
        model_.remove(row);
        --filled_;
        sync_selected_row();
        keep_filling();
        return to;
    }
    // Moved, not removed and added: the row keeps its selection.
    model_.move(row, to);
    sync_selected_row();
    return to;
}

}  // namespace qm
