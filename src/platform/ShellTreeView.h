#pragma once
// The folder tree: one top node for the file-system root, folders only (hidden ones too),
// children read when a node is first expanded, no watching. Linked to a file list that it
// points at the selected node's folder.

#include "platform/ShellItemActions.h"

#include <gtkmm.h>

#include <string>

namespace qm {

class TShellListView;

class TShellTreeView : public Gtk::ScrolledWindow {
public:
    TShellTreeView();
    ~TShellTreeView() override;

    // The tree path: the full path of the selected node's folder, "" when none is selected.
    std::string Path() const;
    // Moves the tree to a folder: each of its ancestors' nodes is expanded one level on the way
    // down, and the folder's own node is selected; with no such node (a file, for instance)
    // none is selected and the list keeps its folder. A relative or empty path is taken from
    // the current directory. Throws EInvalidPath, naming the path, when nothing exists there.
    void SetPath(const std::string& path);

    bool HasSelection() const;
    // Expands the selected node one level.
    void ExpandSelected();
    // Expands the selected node's collapsed ancestors and scrolls it into view.
    void ScrollSelectedIntoView();

    // The file list that follows the selection (and that may move the tree back to its folder).
    void SetListView(TShellListView* list);
    sigc::signal<void()> signal_selection_changed() { return selectionSignal_; }

    Gtk::TreeView& View() { return view_; }

    static constexpr int kIndent = 19;

private:
    struct TColumns : Gtk::TreeModelColumnRecord {
        TColumns() {
            add(name);
            add(caption);
            add(placeholder);
            add(expanded);
        }
        Gtk::TreeModelColumn<std::string> name;  // real bytes; "/" for the top node
        Gtk::TreeModelColumn<Glib::ustring> caption;  // only where the name is not UTF-8
        Gtk::TreeModelColumn<bool> placeholder;  // stands for children not read yet
        Gtk::TreeModelColumn<bool> expanded;     // kept here: asking the view costs a walk
    };

    void BuildColumn();
    std::string NodePath(const Gtk::TreeIter& node) const;
    Glib::ustring Caption(const Gtk::TreeIter& node) const;
    void SetName(const Gtk::TreeIter& node, const std::string& name);
    Gtk::TreeIter SelectedNode() const;
    bool IsTopNode(const Gtk::TreeIter& node) const { return !node->parent(); }
    void AddPlaceholder(const Gtk::TreeIter& node);
    // Reads a node's subfolders if it still holds the placeholder.
    void FillChildren(const Gtk::TreeIter& node);
    void ExpandOneLevel(const Gtk::TreeIter& node);
    Gtk::TreeIter FindChild(const Gtk::TreeIter& node, const std::string& name) const;
    void Select(const Gtk::TreeIter& node);

    bool OnTestExpandRow(const Gtk::TreeIter& node, const Gtk::TreePath& path);
    bool OnTestCollapseRow(const Gtk::TreeIter& node, const Gtk::TreePath& path);
    void OnSelectionChanged();
    void OnRowActivated(const Gtk::TreePath& path, Gtk::TreeViewColumn* column);
    bool OnButtonPress(GdkEventButton* event);
    bool OnKeyPress(GdkEventKey* event);
    bool OnPopupMenu();
    bool OnArrow(const GdkEventButton* event, const Gtk::TreePath& path);
    void Toggle(const Gtk::TreePath& path);
    void ShowMenu(const GdkEvent* event, const Gtk::TreeIter& node);

    void StartRename(const Gtk::TreeIter& node);
    void OnEdited(const Glib::ustring& pathText, const Glib::ustring& newName);
    void MoveToSortedPlace(const Gtk::TreeIter& node);

    void RenderArrow(Gtk::CellRenderer* cell, const Gtk::TreeIter& node);
    void RenderName(Gtk::CellRenderer* cell, const Gtk::TreeIter& node);
    void RenderIcon(Gtk::CellRenderer* cell, const Gtk::TreeIter& node);

    TColumns columns_;
    Glib::RefPtr<Gtk::TreeStore> store_;
    Gtk::TreeView view_;
    Gtk::TreeViewColumn column_;
    Gtk::CellRendererPixbuf arrowCell_;
    Gtk::CellRendererPixbuf iconCell_;
    Gtk::CellRendererText nameCell_;
    TShellItemMenu menu_;
    TShellListView* list_ = nullptr;
    gpointer selectedNode_ = nullptr;  // the selected row's identity, for drawing its icon
    sigc::signal<void()> selectionSignal_;
    sigc::connection selectionChanged_;
};

}  // namespace qm
