/*
 * Reacts to the file list: selecting an item shows it in the browser, and a double click opens it
 * in its default program if the file still exists.
 */
#include "folders/ShortcutFile.h"
#include "mainwindow/MainWindow.h"
#include "base/FileSystem.h"
#include "folders/views/ItemActions.h"

namespace qm {

void MainWindow::on_file_list_change(int, FileList::RowChange change) {
    if (change != FileList::FileList::RowChange::state) return;
    quietly([&] {
        std::optional<int> row = file_list.selected_row();
        if (!row || !browser->has_document()) return;
        const std::string itemPath = file_list.item_path(*row);
        // Selecting the item whose location was the last to complete does not load it again.
        if (itemPath == last_completed_location_) return;
        std::string address = itemPath;
        if (is_shortcut_file(itemPath)) {
            // An empty result leaves the address at the shortcut file's own path.
            std::string target = safe_shortcut_address(read_shortcut_base_url(itemPath));
            if (!target.empty()) address = target;
        }
        browser->navigate(address);
    });
}

void MainWindow::on_file_list_double_click() {
    quietly([&] {
        std::optional<int> row = file_list.selected_row();
        if (!row) return;
        const std::string path = file_list.item_path(*row);
        if (!path.empty() && file_exists(path)) open_with_default_program(path);
    });
}

}  // namespace qm
