/*
 * Connects the address box, the navigation commands and the status bar to the browser engine. An
 * address travels from the box through go_to_address to the engine; once the load commits, the
 * engine's signal brings the location back into the history, and the box's list is rebuilt from
 * that. Commands run under quietly, so an engine error ends them without a message. The pane is a
 * sigc::trackable, so its handlers are disconnected when it is destroyed, but the objects it
 * refers to must stay valid while it lives.
 */
#include "browser/BrowserPane.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "browser/address/AddressHistory.h"
#include "browser/address/BrowserAddress.h"
#include "browser/address/ShownAddress.h"

#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>

#include <utility>

namespace qm {

BrowserPane::BrowserPane(Gtk::ComboBoxText& address_box, StatusBar& status_bar, Commands& commands,
                         Browser& browser)
    : address_box_(address_box), status_bar_(status_bar), commands_(commands), browser_(browser) {
    address_box_.signal_changed().connect(
        sigc::mem_fun(*this, &BrowserPane::on_address_box_changed));
    // Connected ahead of the default handler (the false), since the entry would otherwise act on
    // the key itself before the pane sees it.
    address_box_.get_entry()->signal_key_press_event().connect(
        sigc::mem_fun(*this, &BrowserPane::on_address_entry_key_press), false);
    browser_.widget().signal_key_press_event().connect(
        sigc::mem_fun(*this, &BrowserPane::on_page_key_press), false);

    // A page's own new window is the engine's to open; the pane has nothing to do for it.
    browser_.signal_status_text().connect(
        sigc::mem_fun(*this, &BrowserPane::on_browser_status_text));
    browser_.signal_history_changed().connect(
        sigc::mem_fun(*this, &BrowserPane::on_browser_history_changed));
    browser_.signal_committed().connect(sigc::mem_fun(*this, &BrowserPane::on_browser_committed));
    browser_.signal_finished().connect(sigc::mem_fun(*this, &BrowserPane::on_browser_finished));
}

void BrowserPane::go_to_address() {
    quietly([&] {
        // Sent before the load starts, so listeners can drop their selection first. An error from
        // a listener also ends the command here, with nothing loaded.
        going_to_address_.emit();
        const std::string address =
            with_home_folder(address_to_go(address_box_.get_entry_text()), Glib::get_home_dir());
        browser_.navigate(sent_address(address));
        browser_.grab_focus();
        // Reached only when navigate and grab_focus did not throw. The folder test needs a plain
        // path, so a folder given as a URI is converted first.
        const std::string folder = uri_to_location(address);
        if (!folder.empty() && folder.front() == '/' &&
            Glib::file_test(folder, Glib::FILE_TEST_IS_DIR))
            folder_asked_.emit(folder);
    });
}

void BrowserPane::on_address_box_changed() {
    // Only a pick from the drop-down list goes; typing leaves no entry active.
    if (selecting_history_ || address_box_.get_active_row_number() < 0) return;
    go_to_address();
}

bool BrowserPane::on_address_entry_key_press(GdkEventKey* event) {
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: go_to_address(); return true;
    default: return false;
    }
}

// Escape stops the load and still reaches the page, whose own scripts may want it.
bool BrowserPane::on_page_key_press(GdkEventKey* event) {
    // The mask leaves out lock keys such as Caps Lock, so Escape still stops the load while one is
    // on; with Ctrl, Shift or Alt held it does not.
    if (event->keyval == GDK_KEY_Escape && !(event->state & gtk_accelerator_get_default_mod_mask()))
        stop();
    return false;
}

void BrowserPane::focus_address_box() {
    Gtk::Entry* entry = address_box_.get_entry();
    // With the box hidden, the keyboard focus stays where it is.
    if (!entry->is_visible()) return;
    entry->grab_focus();
    entry->select_region(0, -1);
}

void BrowserPane::go_back() {
    quietly([&] {
        if (browser_.has_document()) browser_.go_back();
    });
}

void BrowserPane::go_forward() {
    quietly([&] {
        if (browser_.has_document()) browser_.go_forward();
    });
}

void BrowserPane::stop() {
    quietly([&] {
        if (browser_.has_document()) browser_.stop();
    });
}

void BrowserPane::refresh() {
    quietly([&] {
        if (browser_.has_document()) browser_.refresh();
    });
}

void BrowserPane::go_home() {
    quietly([&] { browser_.go_home(); });
}

void BrowserPane::on_browser_status_text(const std::string& text) {
    // The engine sends both link addresses and progress messages here; only text with a URI scheme
    // is rewritten for display.
    status_bar_.set_simple_text(has_uri_scheme(text) ? shown_address(text) : text);
}

// The button and the menu entry of a command are enabled together.
void BrowserPane::on_browser_history_changed(bool can_go_back, bool can_go_forward) {
    commands_.set_enabled("back", can_go_back);
    commands_.set_enabled("forward", can_go_forward);
}

void BrowserPane::on_browser_committed(const std::string&) {
    add_to_history(address_history_, browser_.location());
    // Selecting row 0 below emits the box's changed signal with an active row, just as a user's
    // pick does. Without this flag, on_address_box_changed would load the page again after every
    // commit.
    selecting_history_ = true;
    address_box_.remove_all();
    for (const std::string& entry : address_history_)
        address_box_.append(display_text(has_uri_scheme(entry) ? shown_address(entry) : entry));
    // Row 0 is the location just committed, as add_to_history puts it at the front.
    address_box_.set_active(0);
    selecting_history_ = false;
    // Only the first four letters are compared, so https counts as well, while a local file shown
    // by its path does not.
    if (begins_with_http(address_box_.get_entry_text())) web_page_committed_.emit();
}

void BrowserPane::on_browser_finished(const std::string& location) { finished_.emit(location); }

}  // namespace qm
