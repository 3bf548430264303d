#pragma once
// The favourite-folders editor. It owns no storage: the main window fills its list before
// showing it and reads the list back after OK.

#include "platform/BevelPanel.h"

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

class TPathForm : public Gtk::Window {
public:
    TPathForm();

    void ClearFolders();
    void AppendFolder(const std::string& path);
    // The list's captions, first to last.
    std::vector<std::string> Folders() const;
    int FolderCount() const;

    // Shows the editor modal to `owner`, centred on it the first time and where it was last
    // closed afterwards. Gtk::RESPONSE_OK when confirmed, else Gtk::RESPONSE_CANCEL.
    int ShowModal(Gtk::Window& owner);

    // Asks for a folder to add; the system's folder picker unless replaced (tests answer it).
    using FolderPicker = std::function<std::optional<std::string>(Gtk::Window& owner)>;
    void SetFolderPicker(FolderPicker picker) { pickFolder_ = std::move(picker); }

    // The column's width as last set by the width rule.
    int ColumnWidth() const { return pathColumn_.get_fixed_width(); }

    // The controls, as designed.
    Gtk::Fixed clientArea;
    TBevelPanel pnlMain;
    Gtk::Label lblPath;
    Gtk::Image imgPath;
    Gtk::ScrolledWindow lstPathFrame;
    Gtk::TreeView lstPath;
    Gtk::Button btnAdd;
    Gtk::Button btnDelete;
    Gtk::Button btnUp;
    Gtk::Button btnDown;
    Gtk::Button btnOK;
    Gtk::Button btnCancel;

protected:
    bool on_key_press_event(GdkEventKey* key) override;
    bool on_delete_event(GdkEventAny* event) override;

private:
    struct Columns : Gtk::TreeModelColumnRecord {
        Gtk::TreeModelColumn<std::string> path;    // exactly as chosen
        Gtk::TreeModelColumn<Glib::ustring> shown;  // as GTK can show it
        Columns() { add(path); add(shown); }
    };

    void BuildLayout();
    void BuildList();
    void ConnectHandlers();

    // Event handlers.
    void FormShow();
    void btnAddClick();
    void btnDeleteClick();
    void btnUpClick();
    void btnDownClick();
    void lstPathChange(int entry);

    void SelectionChanged();
    // Runs `change` and leaves nothing selected, unseen by lstPathChange. GTK selects rows by
    // itself (a neighbour of a deleted cursor row, the first row when a list without a cursor
    // takes the focus); those are no choices of the user's.
    void WithoutSelection(const std::function<void()>& change);
    void FocusWithoutSelecting();
    void EndModal(int result);
    void SetColumnWidthFor(int entries);
    void InsertFolder(int position, const std::string& path);
    Gtk::TreeModel::iterator Entry(int position) const;
    std::optional<int> SelectedEntry();

    Columns columns_;
    Glib::RefPtr<Gtk::ListStore> store_;
    Gtk::CellRendererText pathCell_;  // before the column that packs it
    Gtk::TreeViewColumn pathColumn_;
    // The entry that held the selection last, so that clearing it can be told apart.
    Gtk::TreeRowReference lastSelected_;
    bool quietSelection_ = false;
    FolderPicker pickFolder_;

    Glib::RefPtr<Glib::MainLoop> modalLoop_;
    int modalResult_ = 0;
    std::optional<Gdk::Point> lastPlace_;
};

}  // namespace qm
