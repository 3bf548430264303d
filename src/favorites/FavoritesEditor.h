#pragma once
// The favourite-folders editor. It owns no storage: the main window fills its list before
// showing it and reads the list back after OK.

#include "favorites/BevelPanel.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>  // the modal results
#include <gtkmm/fixed.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treerowreference.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class FavoritesEditor : public Gtk::Window {
public:
    FavoritesEditor();

    void clear_folders();
    void append_folder(const std::string& path);
    // The list's captions, first to last.
    std::vector<std::string> folders() const;
    int folder_count() const;

    // Run with run_modal(): OK and Cancel end the run with Gtk::RESPONSE_OK and
    // Gtk::RESPONSE_CANCEL.

    // Asks for a folder to add; the system's folder picker unless replaced (tests answer it).
    using FolderPicker = std::function<std::optional<std::string>(Gtk::Window& owner)>;
    void set_folder_picker(FolderPicker picker) { pick_folder_ = std::move(picker); }
    // Where the system's picker starts: the folder the window shows.
    void set_start_folder(const std::string& folder) { start_folder_ = folder; }
    const std::string& start_folder() const { return start_folder_; }

    // The column's width as last set by the width rule.
    int column_width() const { return path_column_.get_fixed_width(); }

    // The controls, placed at fixed positions.
    Gtk::Fixed client_area;
    BevelPanel main_panel;
    Gtk::Label folders_label;
    Gtk::Image folders_picture;
    Gtk::ScrolledWindow folder_list_frame;
    Gtk::TreeView folder_list;
    Gtk::Button add_button;
    Gtk::Button delete_button;
    Gtk::Button up_button;
    Gtk::Button down_button;
    Gtk::Button ok_button;
    Gtk::Button cancel_button;

protected:
    bool on_key_press_event(GdkEventKey* key) override;
    bool on_delete_event(GdkEventAny* event) override;

private:
    struct Columns : Gtk::TreeModelColumnRecord {
        Gtk::TreeModelColumn<std::string> path;     // exactly as chosen
        Gtk::TreeModelColumn<Glib::ustring> shown;  // as GTK can show it
        Columns() {
            add(path);
            add(shown);
        }
    };

    void build_layout();
    void build_list();
    void connect_handlers();

    // Event handlers, and the commands of the buttons.
    void on_editor_show();
    void on_folder_list_selection_changed();
    void add_folder();
    void delete_folder();
    void move_folder_up();
    void move_folder_down();
    // The move buttons follow `entry`.
    void follow_selected_entry(int entry);

    // Runs `change` and leaves nothing selected, unseen by the selection handler. GTK selects rows
    // by itself (a neighbour of a deleted cursor row, the first row when a list without a cursor
    // takes the focus); those are no choices of the user's.
    void without_selection(const std::function<void()>& change);
    void focus_without_selecting();
    void set_column_width_for(int entries);
    void insert_folder(int position, const std::string& path);
    Gtk::TreeModel::iterator row_at(int position) const;
    std::optional<int> selected_entry();

    Columns columns_;
    Glib::RefPtr<Gtk::ListStore> store_;
    Gtk::CellRendererText path_cell_;  // before the column that packs it
    Gtk::TreeViewColumn path_column_;
    // The entry that held the selection last, so that clearing it can be told apart.
    Gtk::TreeRowReference last_selected_;
    bool quiet_selection_ = false;
    FolderPicker pick_folder_;
    std::string start_folder_;
};

}  // namespace qm
