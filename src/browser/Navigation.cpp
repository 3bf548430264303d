/*
 * Wires the address box, the toolbar buttons and their menu items to the browser pane, and carries
 * the pane's signals back to the window. Commands go down through quietly(), so a failing engine
 * call ends the command and nothing more. News comes up by signal: a committed page rebuilds the
 * address list and a history change enables the back and forward widgets. selecting_history_ links
 * the two directions, keeping a rebuilt list from being taken for a person's pick.
 */
#include "browser/AddressHistory.h"
#include "mainwindow/MainWindow.h"
#include "base/DisplayText.h"

#include <array>

namespace qm {

void MainWindow::connect_navigation() {
    go_button.signal_clicked().connect(sigc::mem_fun(*this, &MainWindow::go_to_address));
    address_box.signal_changed().connect(sigc::mem_fun(*this, &MainWindow::on_address_box_changed));
    // With `false` the handler runs before the entry's own, so returning true for Enter keeps the
    // entry from handling the key too.
    address_box.get_entry()->signal_key_press_event().connect(
        sigc::mem_fun(*this, &MainWindow::on_address_entry_key_press), false);
    const std::pair<Gtk::Button*, Gtk::MenuItem*> commands[] = {
        {&back_button, &back_item}, {&forward_button, &forward_item}, {&stop_button, &stop_item},
        {&refresh_button, &refresh_item}, {&home_button, &home_item}};
    // In the same order as `commands`: the loop pairs the two by index, so a new command needs a
    // row at the same place in both.
    const std::array<void (MainWindow::*)(), 5> handlers{
        &MainWindow::go_back, &MainWindow::go_forward, &MainWindow::stop_loading,
        &MainWindow::refresh, &MainWindow::go_home};
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        commands[i].first->signal_clicked().connect(sigc::mem_fun(*this, handlers[i]));
        commands[i].second->signal_activate().connect(sigc::mem_fun(*this, handlers[i]));
    }

    browser->signal_status_text().connect(
        sigc::mem_fun(*this, &MainWindow::on_browser_status_text));
    browser->signal_history_changed().connect(
        sigc::mem_fun(*this, &MainWindow::on_browser_history_changed));
    browser->signal_new_window().connect(sigc::mem_fun(*this, &MainWindow::on_browser_new_window));
    browser->signal_committed().connect(sigc::mem_fun(*this, &MainWindow::on_browser_committed));
    browser->signal_finished().connect(sigc::mem_fun(*this, &MainWindow::on_browser_finished));
}

void MainWindow::go_to_address() {
    quietly([&] {
        clear_file_selection();
        // Focus moves after navigate(), so a call that throws leaves the keyboard in the address
        // box.
        browser->navigate(address_to_go(address_box.get_entry_text()));
        browser->grab_focus();
    });
}

void MainWindow::on_address_box_changed() {
    // Only a pick from the drop-down list goes; typing leaves no entry active.
    if (selecting_history_ || address_box.get_active_row_number() < 0) return;
    go_to_address();
}

bool MainWindow::on_address_entry_key_press(GdkEventKey* event) {
    switch (event->keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            go_to_address();
            return true;
        default:
            return false;
    }
}

void MainWindow::go_back() {
    quietly([&] {
        if (browser->has_document()) browser->go_back();
    });
}

void MainWindow::go_forward() {
    quietly([&] {
        if (browser->has_document()) browser->go_forward();
    });
}

void MainWindow::stop_loading() {
    quietly([&] {
        if (browser->has_document()) browser->stop();
    });
}

void MainWindow::refresh() {
    quietly([&] {
        if (browser->has_document()) browser->refresh();
    });
}

void MainWindow::go_home() {
    // Unlike the four commands above, this one runs without a document.
    quietly([&] { browser->go_home(); });
}

void MainWindow::on_browser_status_text(const std::string& text) {
    status_bar.set_simple_text(text);
}

void MainWindow::on_browser_history_changed(bool canGoBack, bool canGoForward) {
    back_button.set_sensitive(canGoBack);
    back_item.set_sensitive(canGoBack);
    forward_button.set_sensitive(canGoForward);
    forward_item.set_sensitive(canGoForward);
}

void MainWindow::on_browser_new_window() {}

void MainWindow::on_browser_committed(const std::string&) {
    add_to_history(address_history_, browser->location());
    // remove_all() and set_active() both emit the changed signal. Without the flag, set_active(0)
    // would look like a pick and load the page again, whose commit would come back here.
    selecting_history_ = true;
    address_box.remove_all();
    for (const std::string& entry : address_history_) address_box.append(display_text(entry));
    address_box.set_active(0);
    selecting_history_ = false;
    // Read after set_active(0), which has put the first entry's text in the box.
    if (begins_with_http(address_box.get_entry_text())) clear_file_selection();
}

// Set at the finish, not at the commit, so it still holds the earlier page while a new one loads.
void MainWindow::on_browser_finished(const std::string& url) { last_completed_location_ = url; }

}  // namespace qm
