#include "folders/ShortcutFile.h"
#include "mainwindow/Main.h"
#include "platform/FileSystem.h"
#include "platform/ShellItemActions.h"

namespace qm {

void TMainForm::ShellListViewChange(int, TShellListView::TItemChange change) {
    if (change != TShellListView::ctState) return;
    Quietly([&] {
        std::optional<int> row = ShellListView.SelectedRow();
        if (!row || !WebBrowser->HasDocument()) return;
        const std::string itemPath = ShellListView.ItemPath(*row);
        if (itemPath == FLastCompletedUrl) return;
        std::string address = itemPath;
        if (IsShortcutFile(itemPath)) {
            std::string target = SafeShortcutAddress(ReadShortcutBaseUrl(itemPath));
            if (!target.empty()) address = target;
        }
        WebBrowser->Navigate(address);
    });
}

void TMainForm::ShellListViewDblClick() {
    Quietly([&] {
        std::optional<int> row = ShellListView.SelectedRow();
        if (!row) return;
        const std::string path = ShellListView.ItemPath(*row);
        if (!path.empty() && FileExists(path)) OpenWithDefaultProgram(path);
    });
}

}  // namespace qm
