#pragma once
// The file list: one row per item of a folder (non-folder items, hidden ones on request),
// sorted by name, with name, size, type and modification time: the view of a FolderModel,
// which reads and watches the folder. Its own navigation is off: it only reports selection
// changes and double-clicks.

#include "base/GHandles.h"
#include "folders/ItemKinds.h"
#include "folders/reading/FolderModel.h"
#include "folders/views/FileListModel.h"
#include "folders/views/FileListView.h"
#include "folders/views/ItemActions.h"

#include <gtkmm.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qm {

class FileList : public Gtk::ScrolledWindow {
public:
    enum class RowChange { text, image, state };

    FileList();
    ~FileList() override;

    ItemKinds shown_kinds() const { return folder_.kinds(); }
    // A change reads the folder again at once; no row is selected afterwards.
    void set_shown_kinds(ItemKinds types);

    const std::string& folder() const { return folder_.path(); }
    // Shows another folder; the same folder again is not read again.
    void set_folder(const std::string& folder);

    // The rows shown so far (all of them once loaded()).
    int row_count() const { return static_cast<int>(std::min(filled_, folder_.rows().size())); }
    // The item's full path, its real bytes.
    std::string item_path(int row) const;
    // The row's caption, valid UTF-8.
    const std::string& shown_name(int row) const { return entry_at(row).shown_name; }
    std::optional<int> selected_row() const { return selected_; }
    // The items of the selected rows: what a copy or a drag takes.
    std::vector<std::string> selected_paths() const;
    void select_row(int row);
    void clear_selection();

    // Whether the rows of the current folder are all present.
    bool loaded() const { return !folder_.reading() && !placeholders_ && filled_ >= fill_target_; }
    // Runs `then` now if they are, else as soon as they are.
    void when_loaded(std::function<void()> then);

    // Raised for every change of a row: FileList::RowChange::state when it becomes selected or
    // unselected.
    sigc::signal<void(int, RowChange)> signal_change() { return change_; }
    // A row was activated: double-clicked, or Enter pressed on it.
    sigc::signal<void()> signal_activate() { return activate_; }
    // The shown folder could not be read: its path, why (an errno value), and whether it was
    // its first reading since it was set (not a reading again). Raised from one place,
    // report_unreadable().
    sigc::signal<void(const std::string&, int, bool)> signal_unreadable() { return unreadable_; }

    // The folder is about to be read again as a whole (hidden items shown or not, a burst of
    // changes, the folder replaced): a tree that has no node for it may catch up now.
    sigc::signal<void()> signal_reading_again() { return reading_again_; }

    Gtk::TreeView& view() { return view_; }

private:
    struct ContentType {
        Glib::ustring description;
        Glib::RefPtr<Gio::Icon> icon;
    };
    using Render = void (FileList::*)(GtkCellRenderer*, const FolderEntry&);

    void build_columns();
    void add_column(Gtk::TreeViewColumn& column, Gtk::CellRenderer& cell, int width);
    template <Render render>
    void set_render(Gtk::TreeViewColumn& column, Gtk::CellRenderer& cell);
    template <Render render>
    static void render_cell(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model,
                            GtkTreeIter* iter, gpointer self);
    static gboolean search_equal(GtkTreeModel* model, gint, const gchar* key, GtkTreeIter* iter,
                                 gpointer self);
    const ContentType& content_type(int index);
    void show_model(FileListModel model);

    // What the folder model tells (FolderModel::Reports). The view's model holds the first
    // filled_ rows; those past it are added a slice per idle call.
    FolderModel::Reports folder_reports();
    void on_row_added(int row);
    void on_row_changed(int row);
    void on_row_removed(int row);
    void on_reading_in();
    void on_first_rows(std::size_t expected);
    void expect_rows(std::size_t count);
    void on_rows_replaced(bool after_first_rows);
    void on_changes_done(bool all_may_differ);
    void show_rows(std::size_t count);
    // Goes on adding rows a slice per idle call, if any are missing; else the loading is over
    // (once the rows are read).
    void keep_filling();
    void fill_rows();
    bool fill_some_rows();
    void finish_loading();
    const FolderEntry& entry_at(int row) const;
    void sync_selected_row();
    // Returns the row's new place.
    int move_to_sorted_place(int row);
    // The row that a model position shows: rows_ and the model keep the same order.
    static int row_of(GtkTreeModel* model, GtkTreeIter* iter);

    void on_selection_changed();
    bool on_view_button_press(GdkEventButton* event);
    bool on_view_key_press(GdkEventKey* event);
    bool step_from_unselected_cursor(int step);
    bool on_view_popup_menu();
    void on_view_drag_data_get(const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& data,
                               guint, guint);
    void start_rename(int row);
    void on_name_cell_edited(const Glib::ustring& pathText, const Glib::ustring& newName);

    void render_icon(GtkCellRenderer* cell, const FolderEntry& entry);
    void render_name(GtkCellRenderer* cell, const FolderEntry& entry);
    void render_size(GtkCellRenderer* cell, const FolderEntry& entry);
    void render_type(GtkCellRenderer* cell, const FolderEntry& entry);
    void render_modified(GtkCellRenderer* cell, const FolderEntry& entry);

    FileListView view_;
    // One row per entry of the folder's rows, in the same order, so a row's position is its
    // index into them.
    FileListModel model_;
    Gtk::TreeViewColumn name_column_{"名前"}, size_column_{"サイズ"}, type_column_{"種類"},
        modified_column_{"更新日時"};
    Gtk::CellRendererPixbuf icon_cell_;
    Gtk::CellRendererText name_cell_, size_cell_, type_cell_, modified_cell_;
    ItemMenu menu_;

    FolderModel folder_;
    std::vector<std::optional<ContentType>> content_types_;  // looked up when first shown
    std::optional<int> selected_;
    std::vector<std::function<void()>> when_loaded_;

    std::size_t filled_ = 0;       // rows in the model so far
    std::size_t fill_target_ = 0;  // rows that the model grows to
    // The view's model holds empty rows for items still being read, past the folder's rows.
    bool placeholders_ = false;
    ScopedConnection fill_idle_;
    ScopedConnection selection_changed_;

    sigc::signal<void(int, RowChange)> change_;
    sigc::signal<void()> activate_;
    sigc::signal<void(const std::string&, int, bool)> unreadable_;
    sigc::signal<void()> reading_again_;
};

}  // namespace qm
