#pragma once
// The file list: one row per item of a folder (non-folder items, hidden ones on request),
// sorted by name, with name, size, type and modification time. The folder is read without
// blocking the window and watched for changes of names. Its own navigation is off: it only
// reports selection changes and double-clicks.

#include "platform/FolderReader.h"
#include "platform/FolderWatch.h"
#include "platform/GHandles.h"
#include "platform/ShellItemActions.h"
#include "platform/ShellObjectTypes.h"

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class TShellTreeView;

class TShellListView : public Gtk::ScrolledWindow {
public:
    enum TItemChange { ctText, ctImage, ctState };

    TShellListView();
    ~TShellListView() override;

    TShellObjectTypes ObjectTypes() const { return objectTypes_; }
    // A change reads the folder again at once; no row is selected afterwards.
    void SetObjectTypes(TShellObjectTypes types);

    const std::string& Folder() const { return folder_; }
    // Shows another folder; the same folder again is not read again.
    void SetFolder(const std::string& folder);

    // The rows shown so far (all of them once Loaded()).
    int RowCount() const { return static_cast<int>(filled_); }
    // The item's full path, its real bytes.
    std::string ItemPath(int row) const;
    // The row's caption, valid UTF-8.
    const std::string& ShownName(int row) const { return Row(row).shownName; }
    std::optional<int> SelectedRow() const { return selected_; }
    void SelectRow(int row);
    void ClearSelection();

    // Whether the rows of the current folder are all present.
    bool Loaded() const { return loaded_; }
    // Runs `then` now if they are, else as soon as they are.
    void WhenLoaded(std::function<void()> then);

    // Raised for every change of a row: ctState when it becomes selected or unselected.
    sigc::signal<void(int, TItemChange)> signal_change() { return change_; }
    sigc::signal<void()> signal_dbl_click() { return dblClick_; }

    // Set by the tree's SetListView: the tree whose path follows this list's re-reads.
    void SetTreeView(TShellTreeView* tree);

    Gtk::TreeView& View() { return view_; }

private:
    struct TContentType {
        Glib::ustring description;
        Glib::RefPtr<Gio::Icon> icon;
    };
    using TRender = void (TShellListView::*)(GtkCellRenderer*, const TFolderEntry&);

    void BuildColumns();
    void AddColumn(Gtk::TreeViewColumn& column, Gtk::CellRenderer& cell, int width);
    template <TRender render>
    void SetRender(Gtk::TreeViewColumn& column, Gtk::CellRenderer& cell);
    template <TRender render>
    static void RenderCell(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                           gpointer self);
    static gboolean SearchEqual(GtkTreeModel* model, gint, const gchar* key, GtkTreeIter* iter, gpointer self);
    const TContentType& ContentType(int index);
    void SetModel(TGObject<GtkListStore> store);

    // Reads the folder again, keeping the shown rows until the new ones are ready.
    void Read();
    void ReadAgain();
    void ShowListing(TFolderListing listing);
    void FillRows(GtkListStore* store);
    bool FillSomeRows();
    void FinishLoading();
    void ClearRows();
    const TFolderEntry& Row(int row) const;
    void OnWatchReport();

    void OnSelectionChanged();
    bool OnButtonPress(GdkEventButton* event);
    bool OnKeyPress(GdkEventKey* event);
    bool OnPopupMenu();
    void StartRename(int row);
    void OnEdited(const Glib::ustring& pathText, const Glib::ustring& newName);

    void RenderIcon(GtkCellRenderer* cell, const TFolderEntry& entry);
    void RenderName(GtkCellRenderer* cell, const TFolderEntry& entry);
    void RenderSize(GtkCellRenderer* cell, const TFolderEntry& entry);
    void RenderType(GtkCellRenderer* cell, const TFolderEntry& entry);
    void RenderModified(GtkCellRenderer* cell, const TFolderEntry& entry);

    Gtk::TreeView view_;
    // One number per row, its index into rows_: plain GTK stores, which GTK walks much faster
    // than gtkmm's own.
    TGObject<GtkListStore> store_;
    Gtk::TreeViewColumn nameColumn_{"名前"}, sizeColumn_{"サイズ"}, typeColumn_{"種類"}, modifiedColumn_{"更新日時"};
    Gtk::CellRendererPixbuf iconCell_;
    Gtk::CellRendererText nameCell_, sizeCell_, typeCell_, modifiedCell_;
    TShellItemMenu menu_;

    std::string folder_;
    TShellObjectTypes objectTypes_{otNonFolders};
    std::vector<TFolderEntry> rows_;
    std::vector<std::string> contentTypeNames_;
    std::vector<std::optional<TContentType>> contentTypes_;  // looked up when first shown
    std::optional<int> selected_;

    TFolderReader reader_;
    TFolderWatch watch_;
    bool loaded_ = true;
    bool readAgainAfterThis_ = false;
    std::vector<std::function<void()>> whenLoaded_;

    std::size_t filled_ = 0;  // rows_ in the store so far
    sigc::connection fillIdle_;
    sigc::connection selectionChanged_;

    TShellTreeView* tree_ = nullptr;
    sigc::signal<void(int, TItemChange)> change_;
    sigc::signal<void()> dblClick_;
};

}  // namespace qm
