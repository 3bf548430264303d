#include "platform/ShellListView.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/ShellTreeView.h"

#include <chrono>
#include <memory>
#include <utility>

namespace qm {
namespace {

// Main-loop time given to filling rows per idle call, so that the window stays responsive.
constexpr auto kFillSlice = std::chrono::milliseconds(8);

TGObject<GtkListStore> NewRowStore() { return TGObject<GtkListStore>(gtk_list_store_new(1, G_TYPE_INT)); }

// Lets go of the rows of a large folder in a later idle call, apart from the work that
// replaced them, so that the two never add up to one long stall.
template <class T>
void ReleaseLater(T&& rows) {
    auto held = std::make_shared<T>(std::forward<T>(rows));
    Glib::signal_idle().connect_once([held] {}, Glib::PRIORITY_LOW);
}

}  // namespace

TShellListView::TShellListView() : menu_(view_) {
    set_shadow_type(Gtk::SHADOW_IN);
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    BuildColumns();
    SetModel(NewRowStore());
    add(view_);
    selectionChanged_ = view_.get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &TShellListView::OnSelectionChanged));
    view_.signal_button_press_event().connect(sigc::mem_fun(*this, &TShellListView::OnButtonPress), false);
    view_.signal_key_press_event().connect(sigc::mem_fun(*this, &TShellListView::OnKeyPress), false);
    view_.signal_popup_menu().connect(sigc::mem_fun(*this, &TShellListView::OnPopupMenu), false);
    nameCell_.signal_edited().connect(sigc::mem_fun(*this, &TShellListView::OnEdited));
    nameCell_.signal_editing_canceled().connect([this] { nameCell_.property_editable() = false; });
    show_all_children();
}

TShellListView::~TShellListView() {
    // The view outlives our other members while it is torn down; it must not call back.
    selectionChanged_.disconnect();
    fillIdle_.disconnect();
    SetTreeView(nullptr);
}

const TFolderEntry& TShellListView::Row(int row) const {
    if (row < 0 || row >= RowCount()) throw std::out_of_range("no row " + std::to_string(row) + " in the file list");
    return rows_[static_cast<std::size_t>(row)];
}

std::string TShellListView::ItemPath(int row) const { return JoinPath(folder_, Row(row).name); }

void TShellListView::SetTreeView(TShellTreeView* tree) {
    if (tree_ == tree) return;
    TShellTreeView* previous = tree_;
    tree_ = tree;
    if (previous) previous->SetListView(nullptr);
    if (tree_) tree_->SetListView(this);
}

void TShellListView::SetFolder(const std::string& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    ClearRows();
    if (folder_.empty())
        watch_.Stop();
    else
        watch_.Watch(folder_, [this] { OnWatchReport(); });
    Read();
}

void TShellListView::SetObjectTypes(TShellObjectTypes types) {
    if (types == objectTypes_) return;
    objectTypes_ = types;
    ClearSelection();
    ReadAgain();
}

void TShellListView::WhenLoaded(std::function<void()> then) {
    if (loaded_)
        then();
    else
        whenLoaded_.push_back(std::move(then));
}

void TShellListView::ReadAgain() {
    // After a path for which the tree had no node, the tree catches up with the list.
    if (tree_ && !folder_.empty() && tree_->Path() != folder_) Quietly([&] { tree_->SetPath(folder_); });
    Read();
}

void TShellListView::Read() {
    fillIdle_.disconnect();
    readAgainAfterThis_ = false;
    if (folder_.empty()) {
        reader_.Cancel();
        ShowListing(TFolderListing{});
        return;
    }
    loaded_ = false;
    reader_.Start(folder_, objectTypes_, [this](TFolderListing listing) { ShowListing(std::move(listing)); });
}

void TShellListView::ShowListing(TFolderListing listing) {
    ClearSelection();
    ReleaseLater(std::exchange(rows_, std::move(listing.entries)));
    contentTypeNames_ = std::move(listing.contentTypes);
    contentTypes_.assign(contentTypeNames_.size(), std::nullopt);
    // The first rows go into a store that no view shows yet, which is the cheap way; the view
    // then takes it, and the rest follow a slice per idle call, so that attaching 100,000
    // rows at once never holds up the window.
    TGObject<GtkListStore> store = NewRowStore();
    filled_ = 0;
    FillRows(store.get());
    SetModel(std::move(store));
    selected_.reset();
    if (filled_ < rows_.size())
        fillIdle_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &TShellListView::FillSomeRows));
    else
        FinishLoading();
}

void TShellListView::FillRows(GtkListStore* store) {
    auto deadline = std::chrono::steady_clock::now() + kFillSlice;
    const std::size_t count = rows_.size();
    while (filled_ < count) {
        for (std::size_t end = std::min(count, filled_ + 256); filled_ < end; ++filled_)
            gtk_list_store_insert_with_values(store, nullptr, -1, 0, static_cast<int>(filled_), -1);
        if (std::chrono::steady_clock::now() > deadline) return;
    }
}

bool TShellListView::FillSomeRows() {
    bool more = false;
    Guarded([&] {
        FillRows(store_.get());
        more = filled_ < rows_.size();
        if (!more) FinishLoading();
    });
    return more;
}

void TShellListView::FinishLoading() {
    loaded_ = true;
    std::vector<std::function<void()>> waiting = std::move(whenLoaded_);
    whenLoaded_.clear();
    for (auto& then : waiting) Guarded(then);
    if (readAgainAfterThis_ && loaded_) ReadAgain();
}

void TShellListView::ClearRows() {
    ClearSelection();
    fillIdle_.disconnect();
    ReleaseLater(std::exchange(rows_, {}));
    filled_ = 0;
    contentTypeNames_.clear();
    contentTypes_.clear();
    SetModel(NewRowStore());
    selected_.reset();
}

void TShellListView::SetModel(TGObject<GtkListStore> store) {
    gtk_tree_view_set_model(view_.gobj(), GTK_TREE_MODEL(store.get()));
    ReleaseLater(std::exchange(store_, std::move(store)));
}

void TShellListView::OnWatchReport() {
    if (loaded_)
        ReadAgain();
    else
        readAgainAfterThis_ = true;
}

}  // namespace qm
