/*
 * Carries out the view toggles, quit and the About box. Each toggle takes its current state from
 * the menu item's tick and then changes tick and target together, so code that alters one without
 * the other would throw the next toggle off.
 */
#include "mainwindow/AboutDialog.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Modal.h"

namespace qm {

void MainWindow::toggle_tool_bar() {
    bool show = !menu_.tool_bar_item.checked();
    tool_bar_.set_visible(show);
    menu_.tool_bar_item.set_checked(show);
}

void MainWindow::toggle_status_bar() {
    bool show = !menu_.status_bar_item.checked();
    status_bar.set_visible(show);
    menu_.status_bar_item.set_checked(show);
}

void MainWindow::toggle_hidden_files() {
    quietly([&] {
        bool show = !menu_.hidden_files_item.checked();
        menu_.hidden_files_item.set_checked(show);
        folder_panes_.set_hidden_files_shown(show);
    });
}

void MainWindow::quit() { close(); }

void MainWindow::show_about() {
    // An empty std::function throws when called, so it is tested first; the maker may also return
    // null.
    AboutDialog* dialog = about_dialog_ ? about_dialog_() : nullptr;
    if (!dialog) return;
    dialog->ok_button.grab_focus();
    run_modal(*dialog, this);
}

}  // namespace qm
