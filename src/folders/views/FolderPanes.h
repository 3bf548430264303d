#pragma once
// The folder tree above the file list, and what moves them: a location to open (a folder, or a
// file whose folder is shown with the file chosen), a folder to show, dropped items. A chosen
// file is only announced; what the browser pane does with it is the window's decision.

#include "folders/views/FileList.h"
#include "folders/views/FolderTree.h"

#include <sigc++/sigc++.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class FolderPanes {
public:
    // The one tie between a tree and a list, which know nothing of each other: the list shows
    // the tree's selected folder; the tree drops a chosen folder that the list finds gone and
    // catches up with a folder the list reads again that it has no node for. Undone when it
    // ends.
    class Link {
    public:
        Link(FolderTree& tree, FileList& list);

    private:
        void on_tree_selection_changed();
        void on_list_reading_again();

        FolderTree& tree_;
        FileList& list_;
        ScopedConnection selection_changed_, selected_renamed_, list_unreadable_, reading_again_;
    };

    // `read` stands in for the file system where the tree reads subfolders (a test's slow
    // folder).
    explicit FolderPanes(FolderTree::ReadSubfolders read = read_subfolders_now);
    FolderPanes(const FolderPanes&) = delete;
    FolderPanes& operator=(const FolderPanes&) = delete;

    FolderTree& tree() { return tree_; }
    FileList& list() { return list_; }
    const FolderTree& tree() const { return tree_; }
    const FileList& list() const { return list_; }

    // The tree's folder, "" when none is selected.
    std::string current_folder() const { return tree_.destination(); }

    // Opens a folder, or the folder of a file with the file chosen once the list has read it.
    // Until the first location is opened, the list is off and every path is taken as a folder.
    void open_location(const std::string& path);
    // Moves the tree to a folder and scrolls it into view.
    void show_folder(const std::string& folder);
    // The first of the dropped URIs, when it names a file or folder of this machine. A folder
    // dropped on the file list is opened itself; elsewhere its parent is shown.
    void open_dropped_uris(const std::vector<std::string>& uris, bool onFileList = false);

    // Alt+Up: the folder that holds the current one.
    void go_to_parent_folder();

    void clear_selection() { list_.clear_selection(); }
    // Announces the chosen row again, for a browser pane that was not ready when it was chosen.
    void announce_chosen_item();
    void set_hidden_files_shown(bool shown);

    // A row of the list became the chosen one; its item's path.
    sigc::signal<void(const std::string&)> signal_item_chosen() { return item_chosen_; }
    // Something the person asked for could not be done; the text says what, for the status bar.
    sigc::signal<void(const std::string&)> signal_message() { return message_; }

private:
    void on_list_change(int row, FileList::RowChange change);
    void on_list_activate();
    bool on_view_key_press(GdkEventKey* event);

    FolderTree tree_;
    FileList list_;
    std::optional<Link> link_;
    sigc::signal<void(const std::string&)> item_chosen_;
    sigc::signal<void(const std::string&)> message_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

}  // namespace qm
