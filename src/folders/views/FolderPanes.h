#pragma once
// The folder tree above the file list, and what moves them: a location to open (a folder, or a
// file whose folder is shown with the file chosen), a folder to show, dropped items. A chosen
// file is only announced; what the browser pane does with it is the window's decision.

#include "folders/views/FileList.h"
#include "folders/views/FolderTree.h"

#include <sigc++/sigc++.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {

class FolderPanes {
public:
    FolderPanes();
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
    void on_list_double_click();
    bool on_view_key_press(GdkEventKey* event);

    FolderTree tree_;
    FileList list_;
    sigc::signal<void(const std::string&)> item_chosen_;
    sigc::signal<void(const std::string&)> message_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

}  // namespace qm
