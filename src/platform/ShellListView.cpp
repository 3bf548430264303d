#include "platform/ShellListView.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/ShellTreeView.h"

#include <chrono>

namespace qm {
namespace {

// Main-loop time given to filling rows per idle call, so that the window stays responsive.
constexpr auto kFillSlice = std::chrono::milliseconds(8);

}  // namespace

TShellListView::TShellListView() : store_(Gtk::ListStore::create(columns_)), menu_(view_) {
    set_shadow_type(Gtk::SHADOW_IN);
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    view_.set_model(store_);
    BuildColumns();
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

std::string TShellListView::ItemPath(int row) const {
    return JoinPath(folder_, rows_.at(static_cast<std::size_t>(row)).name);
}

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
    incomingStore_.reset();
    incoming_ = TFolderListing{};
    readAgainAfterThis_ = false;
    if (folder_.empty()) {
        reader_.Cancel();
        OnListing(TFolderListing{});
        return;
    }
    loaded_ = false;
    reader_.Start(folder_, objectTypes_, [this](TFolderListing listing) { OnListing(std::move(listing)); });
}

void TShellListView::OnListing(TFolderListing listing) {
    incoming_ = std::move(listing);
    incomingStore_ = Gtk::ListStore::create(columns_);
    filled_ = 0;
    if (FillSomeRows())
        fillIdle_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &TShellListView::FillSomeRows));
}

bool TShellListView::FillSomeRows() {
    bool more = true;
    Guarded([&] {
        auto deadline = std::chrono::steady_clock::now() + kFillSlice;
        GtkListStore* store = incomingStore_->gobj();
        const int column = columns_.row.index();
        const std::size_t count = incoming_.entries.size();
        while (filled_ < count) {
            for (std::size_t end = std::min(count, filled_ + 512); filled_ < end; ++filled_)
                gtk_list_store_insert_with_values(store, nullptr, -1, column, static_cast<int>(filled_), -1);
            if (std::chrono::steady_clock::now() > deadline) return;
        }
        more = false;
        ShowFilledRows();
    });
    return more;
}

void TShellListView::ShowFilledRows() {
    ClearSelection();
    rows_ = std::move(incoming_.entries);
    contentTypeNames_ = std::move(incoming_.contentTypes);
    contentTypes_.assign(contentTypeNames_.size(), std::nullopt);
    incoming_ = TFolderListing{};
    store_ = std::move(incomingStore_);
    view_.set_model(store_);
    selected_.reset();
    loaded_ = true;

    std::vector<std::function<void()>> waiting = std::move(whenLoaded_);
    whenLoaded_.clear();
    for (auto& then : waiting) Guarded(then);
    if (readAgainAfterThis_ && loaded_) ReadAgain();
}

void TShellListView::ClearRows() {
    ClearSelection();
    rows_.clear();
    contentTypeNames_.clear();
    contentTypes_.clear();
    store_ = Gtk::ListStore::create(columns_);
    view_.set_model(store_);
    selected_.reset();
}

void TShellListView::OnWatchReport() {
    if (loaded_)
        ReadAgain();
    else
        readAgainAfterThis_ = true;
}

}  // namespace qm
