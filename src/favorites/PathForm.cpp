/*
 * Builds and runs a modal window for editing an ordered list of folder paths. The constructor lays
 * out the controls at fixed positions, sets up a one-column list and connects the signals; a
 * caller then fills the list, calls ShowModal and reads the list back. ShowModal blocks in a main
 * loop of its own until EndModal, or the hiding of the window, quits it. The list store holds the
 * only copy of the paths, and rows are addressed by position. Removals and moves run inside
 * WithoutSelection, which mutes the selection handler meanwhile.
 */
#include "favorites/PathForm.h"

#include "favorites/FavoritesRules.h"
#include "platform/DesignedLook.h"
#include "platform/FolderPicker.h"
#include "platform/Icons.h"
#include "platform/WindowPlacement.h"

#include <glib.h>

#include <memory>

namespace qm {
namespace {

struct Place {
    int x, y, width, height;
};

// Client area and control bounds as designed; the panel's children count from its outer edge.
constexpr Place kClient{0, 0, 467, 231};
constexpr Place kPanel{4, 4, 461, 197};
constexpr Place kLabel{28, 8, 104, 12};
constexpr Place kImage{8, 4, 16, 16};
constexpr Place kList{8, 22, 445, 143};
constexpr Place kAdd{105, 168, 59, 21};
constexpr Place kDelete{169, 168, 59, 21};
constexpr Place kUp{233, 168, 59, 21};
constexpr Place kDown{297, 168, 59, 21};
constexpr Place kOK{308, 208, 75, 21};
constexpr Place kCancel{388, 208, 75, 21};

void Put(Gtk::Fixed& parent, Gtk::Widget& child, const Place& at) {
    child.set_size_request(at.width, at.height);
    parent.put(child, at.x, at.y);
}

void DecorateButton(Gtk::Button& button, const char* caption, const char* icon) {
    button.set_label(caption);
    auto* picture = Gtk::manage(new Gtk::Image());
    picture->set(NamedIcon(icon), Gtk::ICON_SIZE_MENU);
    picture->set_pixel_size(16);
    button.set_image(*picture);
    // GTK 3 by default hides the image of a button that also has a label; this shows it whatever
    // the desktop's setting.
    button.set_always_show_image(true);
}

// A path in a charset other than UTF-8 is shown with its undecodable bytes marked, not lost.
Glib::ustring Shown(const std::string& path) {
    // GLib allocates the display name, so it must go back through g_free; the return copies it
    // into a ustring before the holder releases it.
    std::unique_ptr<gchar, decltype(&g_free)> name(g_filename_display_name(path.c_str()), &g_free);
    return name.get();
}

}  // namespace

TPathForm::TPathForm()
    : store_(Gtk::ListStore::create(columns_)),
      pathColumn_("Path", pathCell_),
      pickFolder_([](Gtk::Window& owner) { return PickFolder(owner, kFolderPickerTitle); }) {
    set_title("お気に入りフォルダの編集");
    set_resizable(false);
    set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
    set_skip_taskbar_hint(true);
    set_modal(true);
    UseDesignedLook(*this);
    BuildLayout();
    BuildList();
    ConnectHandlers();
}

void TPathForm::BuildLayout() {
    lblPath.set_text("お気に入りフォルダ：");
    lblPath.set_xalign(0);
    imgPath.set(NamedIcon("folder"), Gtk::ICON_SIZE_MENU);
    imgPath.set_pixel_size(16);
    DecorateButton(btnAdd, "追加", "list-add");
    DecorateButton(btnDelete, "削除", "list-remove");
    DecorateButton(btnUp, "上へ", "go-up");
    DecorateButton(btnDown, "下へ", "go-down");
    btnOK.set_label("OK");
    btnCancel.set_label("キャンセル");

    // Tab order follows position: the panel (list, then its buttons left to right), OK, Cancel.
    Put(pnlMain, imgPath, kImage);
    Put(pnlMain, lblPath, kLabel);
    Put(pnlMain, lstPathFrame, kList);
    Put(pnlMain, btnAdd, kAdd);
    Put(pnlMain, btnDelete, kDelete);
    Put(pnlMain, btnUp, kUp);
    Put(pnlMain, btnDown, kDown);
    Put(clientArea, pnlMain, kPanel);
    Put(clientArea, btnOK, kOK);
    Put(clientArea, btnCancel, kCancel);
    clientArea.set_size_request(kClient.width, kClient.height);
    add(clientArea);

    // Enter activates OK unless a button has the focus, which Enter then presses, as Space does.
    for (Gtk::Button* b : {&btnAdd, &btnDelete, &btnUp, &btnDown, &btnOK, &btnCancel}) {
        b->set_receives_default(true);
    }
    btnOK.set_can_default(true);
    set_default(btnOK);
    clientArea.show_all();
}

void TPathForm::BuildList() {
    lstPath.set_model(store_);
    pathColumn_.add_attribute(pathCell_.property_text(), columns_.shown);
    // With fixed sizing the width comes from SetColumnWidthFor alone, and a long path cannot widen
    // the column.
    pathColumn_.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    pathCell_.property_ypad() = 0;
    lstPath.append_column(pathColumn_);
    lstPath.set_headers_visible(false);
    lstPath.set_headers_clickable(false);
    lstPath.set_reorderable(false);
    lstPath.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
    lstPathFrame.set_shadow_type(Gtk::SHADOW_IN);
    lstPathFrame.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    // The column's width rule counts on a scroll bar that takes room beside the rows.
    lstPathFrame.set_overlay_scrolling(false);
    lstPathFrame.add(lstPath);
    lstPathFrame.show_all();
    SetColumnWidthFor(0);
}

void TPathForm::ConnectHandlers() {
    signal_show().connect(sigc::mem_fun(*this, &TPathForm::FormShow));
    btnAdd.signal_clicked().connect(sigc::mem_fun(*this, &TPathForm::btnAddClick));
    btnDelete.signal_clicked().connect(sigc::mem_fun(*this, &TPathForm::btnDeleteClick));
    btnUp.signal_clicked().connect(sigc::mem_fun(*this, &TPathForm::btnUpClick));
    btnDown.signal_clicked().connect(sigc::mem_fun(*this, &TPathForm::btnDownClick));
    btnOK.signal_clicked().connect([this] { EndModal(Gtk::RESPONSE_OK); });
    btnCancel.signal_clicked().connect([this] { EndModal(Gtk::RESPONSE_CANCEL); });
    // The false connects this ahead of GTK's own focus handler, so the cursor is already set when
    // that one runs and it has no reason to pick the first row itself.
    lstPath.signal_grab_focus().connect(sigc::mem_fun(*this, &TPathForm::FocusWithoutSelecting),
                                        false);
    lstPath.get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &TPathForm::SelectionChanged));
    // Covers a window hidden by something other than OK or Cancel: ShowModal would otherwise stay
    // in its loop behind an invisible window. The result is then still the preset Cancel.
    signal_hide().connect([this] {
        if (modalLoop_ && modalLoop_->is_running()) modalLoop_->quit();
    });
}

void TPathForm::ClearFolders() {
    WithoutSelection([this] { store_->clear(); });
}

void TPathForm::AppendFolder(const std::string& path) { InsertFolder(FolderCount(), path); }

std::vector<std::string> TPathForm::Folders() const {
    std::vector<std::string> folders;
    for (const auto& row : store_->children()) folders.push_back(row.get_value(columns_.path));
    return folders;
}

int TPathForm::FolderCount() const { return static_cast<int>(store_->children().size()); }

int TPathForm::ShowModal(Gtk::Window& owner) {
    set_transient_for(owner);
    if (lastPlace_) {
        move(lastPlace_->get_x(), lastPlace_->get_y());
    } else {
        PlaceCentredOver(*this, owner);
    }
    // Cancel is preset, so only EndModal(RESPONSE_OK) can make the answer OK.
    modalResult_ = Gtk::RESPONSE_CANCEL;
    modalLoop_ = Glib::MainLoop::create();
    show();
    // A show handler may already have hidden the window. The hide handler quits only a running
    // loop, so entering the loop now would leave nothing to end it.
    if (get_visible()) modalLoop_->run();
    // The position is read while the window has not yet been hidden by the next step, since a
    // window manager may place it anew when it is next mapped.
    int x = 0, y = 0;
    get_position(x, y);
    lastPlace_ = Gdk::Point(x, y);
    hide();
    modalLoop_.reset();
    return modalResult_;
}

void TPathForm::EndModal(int result) {
    // Outside a running loop there is nothing to end, and a late click must not alter the result.
    if (!modalLoop_ || !modalLoop_->is_running()) return;
    modalResult_ = result;
    modalLoop_->quit();
}

bool TPathForm::on_key_press_event(GdkEventKey* key) {
    switch (key->keyval) {
        case GDK_KEY_Escape:
            btnCancel.clicked();
            return true;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            // The window's default handling offers the key to the focused widget first, so a
            // focused list would take Enter for itself. Focused buttons are left to that default.
            if (!dynamic_cast<Gtk::Button*>(get_focus())) {
                btnOK.clicked();
                return true;
            }
            break;
        default:
            break;
    }
    return Gtk::Window::on_key_press_event(key);
}

bool TPathForm::on_delete_event(GdkEventAny*) {
    btnCancel.clicked();
    return true;  // the editor lives on; it is only hidden
}

// Stores both forms of the path: the exact bytes that Folders() returns and the text that the
// column draws. The selection is not touched here.
void TPathForm::InsertFolder(int position, const std::string& path) {
    // A position at or past the end appends, because Entry needs an existing row: with 3 entries,
    // position 3 appends while position 2 inserts before the last one.
    auto row = position >= FolderCount() ? store_->append() : store_->insert(Entry(position));
    row->set_value(columns_.path, path);
    row->set_value(columns_.shown, Shown(path));
}

// The flag stays up through both the change and the unselecting, so SelectionChanged ignores the
// signals of either. The destructor lowers it even when the change throws. Calls must not be
// nested, as the inner one would lower the flag for the rest of the outer one.
void TPathForm::WithoutSelection(const std::function<void()>& change) {
    struct Quiet {
        bool& flag;
        explicit Quiet(bool& f) : flag(f) { flag = true; }
        ~Quiet() { flag = false; }
    } quiet(quietSelection_);
    change();
    lstPath.get_selection()->unselect_all();
}

void TPathForm::FocusWithoutSelecting() {
    Gtk::TreeModel::Path cursor;
    Gtk::TreeViewColumn* column = nullptr;
    lstPath.get_cursor(cursor, column);
    // Steps in only where GTK would choose a row: there is no cursor yet, the list has entries and
    // none is selected.
    if (cursor || FolderCount() == 0 || lstPath.get_selection()->count_selected_rows() > 0) return;
    WithoutSelection([this] { lstPath.set_cursor(Gtk::TreeModel::Path("0")); });
}

// The position must lie between 0 and FolderCount() - 1; it is not checked here.
Gtk::TreeModel::iterator TPathForm::Entry(int position) const {
    return store_->children()[static_cast<Gtk::TreeModel::Children::size_type>(position)];
}

std::optional<int> TPathForm::SelectedEntry() {
    auto selected = lstPath.get_selection()->get_selected();
    if (!selected) return std::nullopt;
    // The list is flat, so the first index of the tree path is the entry's position.
    return store_->get_path(selected)[0];
}

}  // namespace qm
