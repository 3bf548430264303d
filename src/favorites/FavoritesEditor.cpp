/*
 * Builds the folder editor's window at fixed, scaled positions and keeps its folders in a list
 * store, where each row holds the stored path beside a displayable form of it. The caller clears
 * and appends folders, runs the window modally, and reads the result with folders(). Escape, Enter
 * and closing the window go through the same buttons as the mouse, so the modal run ends in one
 * way for each answer. Changes that must not leave a row selected go through without_selection().
 */
#include "favorites/FavoritesEditor.h"

#include "base/Text.h"
#include "favorites/FavoritesRules.h"
#include "widgets/DesignedLook.h"
#include "widgets/FolderPicker.h"
#include "widgets/Icons.h"
#include "widgets/Modal.h"

namespace qm {
namespace {

// Unscaled design units; put() turns them into sizes on screen. The list, at x 8 in a panel at x
// 4, therefore begins 12 units from the window's left edge.
struct Place {
    int x, y, width, height;
};

// Client area and control bounds at fixed positions, as the editor was drawn; the panel's children
// count from its outer edge.
constexpr Place kClient{0, 0, 467, 231};
constexpr Place kPanel{4, 4, 461, 197};
constexpr Place kLabel{28, 8, 104, 12};
constexpr Place kImage{8, 4, 16, 16};
constexpr Place kList{8, 22, 445, 143};
// The four list buttons are 59 wide and 64 apart, leaving gaps of 5: this one ends at 164 and the
// next begins at 169.
constexpr Place kAdd{105, 168, 59, 21};
constexpr Place kDelete{169, 168, 59, 21};
constexpr Place kUp{233, 168, 59, 21};
constexpr Place kDown{297, 168, 59, 21};
constexpr Place kOK{308, 208, 75, 21};
constexpr Place kCancel{388, 208, 75, 21};

// At the person's text size, each place grown as the text is.
void put(Gtk::Fixed& parent, Gtk::Widget& child, const Place& at) {
    // Size and position are scaled alike, so neighbours keep their spacing when the text grows.
    child.set_size_request(designed_size(at.width), designed_size(at.height));
    parent.put(child, designed_size(at.x), designed_size(at.y));
}

void decorate_button(Gtk::Button& button, const char* caption, const char* icon) {
    button.set_label(caption);
    auto* picture = Gtk::manage(new Gtk::Image());
    picture->set(named_icon(icon), Gtk::ICON_SIZE_MENU);
    picture->set_pixel_size(16);
    button.set_image(*picture);
    // Without this, the desktop's settings could hide the picture beside a caption.
    button.set_always_show_image(true);
}

}  // namespace

FavoritesEditor::FavoritesEditor()
    : store_(Gtk::ListStore::create(columns_)),
      path_column_("Path", path_cell_),
      pick_folder_([this](Gtk::Window& owner) {
          // The start folder is read when the picker opens, not here, so a later
          // set_start_folder() still takes effect.
          return pick_folder(owner, kFolderPickerTitle, start_folder_);
      }) {
    set_title("お気に入りフォルダの編集");
    set_resizable(false);
    set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
    set_skip_taskbar_hint(true);
    set_modal(true);
    use_designed_look(*this);
    // Handlers are connected last, so setting up the list cannot call them half way through.
    build_layout();
    build_list();
    connect_handlers();
}

void FavoritesEditor::build_layout() {
    folders_label.set_text("お気に入りフォルダ：");
    folders_label.set_xalign(0);
    folders_picture.set(named_icon("folder"), Gtk::ICON_SIZE_MENU);
    folders_picture.set_pixel_size(16);
    decorate_button(add_button, "追加", "list-add");
    decorate_button(delete_button, "削除", "list-remove");
    decorate_button(up_button, "上へ", "go-up");
    decorate_button(down_button, "下へ", "go-down");
    ok_button.set_label("OK");
    cancel_button.set_label("キャンセル");

    // Tab order follows position: the panel (list, then its buttons left to right), OK, cancel.
    put(main_panel, folders_picture, kImage);
    put(main_panel, folders_label, kLabel);
    put(main_panel, folder_list_frame, kList);
    put(main_panel, add_button, kAdd);
    put(main_panel, delete_button, kDelete);
    put(main_panel, up_button, kUp);
    put(main_panel, down_button, kDown);
    put(client_area, main_panel, kPanel);
    put(client_area, ok_button, kOK);
    put(client_area, cancel_button, kCancel);
    client_area.set_size_request(designed_size(kClient.width), designed_size(kClient.height));
    add(client_area);

    // Enter activates OK unless a button has the focus, which Enter then presses, as Space does.
    for (Gtk::Button* b :
         {&add_button, &delete_button, &up_button, &down_button, &ok_button, &cancel_button}) {
        b->set_receives_default(true);
    }
    // GTK accepts a widget as the window's default only once it can be one, so this precedes
    // set_default().
    ok_button.set_can_default(true);
    set_default(ok_button);
    client_area.show_all();
}

void FavoritesEditor::build_list() {
    folder_list.set_model(store_);
    // The cell draws the displayable form; the stored path stays in its own column and is never
    // shown.
    path_column_.add_attribute(path_cell_.property_text(), columns_.shown);
    path_column_.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    path_cell_.property_ypad() = 0;
    folder_list.append_column(path_column_);
    folder_list.set_headers_visible(false);
    folder_list.set_headers_clickable(false);
    folder_list.set_reorderable(false);
    folder_list.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
    folder_list_frame.set_shadow_type(Gtk::SHADOW_IN);
    folder_list_frame.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    // The column's width rule counts on a scroll bar that takes room beside the rows.
    folder_list_frame.set_overlay_scrolling(false);
    folder_list_frame.add(folder_list);
    folder_list_frame.show_all();
    set_column_width_for(0);
}

void FavoritesEditor::connect_handlers() {
    signal_show().connect(sigc::mem_fun(*this, &FavoritesEditor::on_editor_show));
    add_button.signal_clicked().connect(sigc::mem_fun(*this, &FavoritesEditor::add_folder));
    delete_button.signal_clicked().connect(sigc::mem_fun(*this, &FavoritesEditor::delete_folder));
    up_button.signal_clicked().connect(sigc::mem_fun(*this, &FavoritesEditor::move_folder_up));
    down_button.signal_clicked().connect(sigc::mem_fun(*this, &FavoritesEditor::move_folder_down));
    ok_button.signal_clicked().connect([this] { end_modal(*this, Gtk::RESPONSE_OK); });
    cancel_button.signal_clicked().connect([this] { end_modal(*this, Gtk::RESPONSE_CANCEL); });
    // Passing false runs this handler before GTK's own focus handling, which would otherwise
    // select a row in a list without a cursor.
    folder_list.signal_grab_focus().connect(
        sigc::mem_fun(*this, &FavoritesEditor::focus_without_selecting), false);
    folder_list.get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &FavoritesEditor::on_folder_list_selection_changed));
}

void FavoritesEditor::clear_folders() {
    without_selection([this] { store_->clear(); });
}

void FavoritesEditor::append_folder(const std::string& path) {
    insert_folder(folder_count(), path);
}

std::vector<std::string> FavoritesEditor::folders() const {
    std::vector<std::string> folders;
    // Reads the stored path, not the shown text, so bytes that could not be decoded come back
    // unchanged.
    for (const auto& row : store_->children()) folders.push_back(row.get_value(columns_.path));
    return folders;
}

int FavoritesEditor::folder_count() const { return static_cast<int>(store_->children().size()); }

bool FavoritesEditor::on_key_press_event(GdkEventKey* key) {
    switch (key->keyval) {
    case GDK_KEY_Escape: cancel_button.clicked(); return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        // With a button focused, the key falls through to the base class, which lets that button
        // take it. Anywhere else, such as in the list, Enter means OK.
        if (!dynamic_cast<Gtk::Button*>(get_focus())) {
            ok_button.clicked();
            return true;
        }
        break;
    default: break;
    }
    return Gtk::Window::on_key_press_event(key);
}

bool FavoritesEditor::on_delete_event(GdkEventAny*) {
    // Closing the window counts as cancel, and the modal run ends through that button's handler.
    cancel_button.clicked();
    return true;  // the editor lives on; it is only hidden
}

void FavoritesEditor::insert_folder(int position, const std::string& path) {
    // Inserts before the row now at the position, or appends when there is none: with three rows,
    // position 1 makes the new row the second, while 3 appends. The check also keeps row_at() from
    // being asked for a row past the end.
    auto row = position >= folder_count() ? store_->append() : store_->insert(row_at(position));
    row->set_value(columns_.path, path);
    // A path in a charset other than UTF-8 is shown with its undecodable bytes marked, not lost.
    row->set_value(columns_.shown, Glib::ustring(display_file_name(path)));
}

// Runs a change to the list and leaves nothing selected. The flag stays up through both the change
// and the unselecting, so selection signals from either arrive while it is set. Calls must not
// nest, as the inner one would lower the flag for the rest of the outer.
void FavoritesEditor::without_selection(const std::function<void()>& change) {
    struct Quiet {
        bool& flag;
        explicit Quiet(bool& f) : flag(f) { flag = true; }
        // Lowered in a destructor, so the flag also falls when the change throws.
        ~Quiet() { flag = false; }
    } quiet(quiet_selection_);
    change();
    folder_list.get_selection()->unselect_all();
}

void FavoritesEditor::focus_without_selecting() {
    Gtk::TreeModel::Path cursor;
    Gtk::TreeViewColumn* column = nullptr;
    folder_list.get_cursor(cursor, column);
    // An existing cursor or selection is left alone, and an empty list has no row to put a cursor
    // on.
    if (cursor || folder_count() == 0 || folder_list.get_selection()->count_selected_rows() > 0)
        return;
    // Setting the cursor also selects its row; without_selection() then undoes that, so the arrow
    // keys have a place to start from while nothing is selected.
    without_selection([this] { folder_list.set_cursor(Gtk::TreeModel::Path("0")); });
}

Gtk::TreeModel::iterator FavoritesEditor::row_at(int position) const {
    // The position must be that of an existing row, counted from 0.
    return store_->children()[static_cast<Gtk::TreeModel::Children::size_type>(position)];
}

std::optional<int> FavoritesEditor::selected_entry() {
    auto selected = folder_list.get_selection()->get_selected();
    if (!selected) return std::nullopt;
    // The list is flat, so a path holds a single index, which is the row's position: the third row
    // gives 2.
    return store_->get_path(selected)[0];
}

}  // namespace qm
