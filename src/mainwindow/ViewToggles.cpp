#include "mainwindow/MainWindow.h"
#include "mainwindow/AboutDialog.h"

namespace qm {

void MainWindow::toggle_tool_bar() {
    bool show = !tool_bar_item.checked();
    top_panel.set_visible(show);
    tool_bar_item.set_checked(show);
}

void MainWindow::toggle_status_bar() {
    bool show = !status_bar_item.checked();
    status_bar.set_visible(show);
    status_bar_item.set_checked(show);
}

void MainWindow::toggle_hidden_files() {
    quietly([&] {
        bool show = !hidden_files_item.checked();
        hidden_files_item.set_checked(show);
        ItemKinds types = file_list.object_types();
        file_list.set_object_types(show ? types.with(ItemKind::hidden) : types.without(ItemKind::hidden));
    });
}

void MainWindow::quit() { close(); }

void MainWindow::show_about() {
    if (about_dialog_) about_dialog_->show_modal(*this);
}

}  // namespace qm
