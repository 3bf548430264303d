#pragma once
// The browser pane's controls: the address box and its history, the navigation commands (run
// by the window's commands, whose back and forward states follow the page's history), and the
// status text. The window owns and lays out the widgets; this part acts on them and tells the
// window what happened through its signals.

#include "browser/Browser.h"
#include "widgets/Commands.h"
#include "widgets/StatusBar.h"

#include <gtkmm/comboboxtext.h>

#include <string>
#include <vector>

namespace qm {

class BrowserPane : public sigc::trackable {
public:
    BrowserPane(Gtk::ComboBoxText& address_box, StatusBar& status_bar, Commands& commands,
                Browser& browser);
    BrowserPane(const BrowserPane&) = delete;
    BrowserPane& operator=(const BrowserPane&) = delete;

    // Loads the address box's text. A failing engine call ends a command quietly.
    void go_to_address();
    // Without a document these do nothing; home always goes.
    void go_back();
    void go_forward();
    void stop();
    void refresh();
    void go_home();
    // The address box takes the keyboard, its text selected for typing over.
    void focus_address_box();

    // The address box is about to load its text, or a web page has committed: either way the
    // file list's selection no longer names what the browser shows.
    sigc::signal<void()>& signal_going_to_address() { return going_to_address_; }
    // A local folder was typed or picked in the address box: the window shows it in its panes.
    sigc::signal<void(const std::string& folder)>& signal_folder_asked() { return folder_asked_; }
    sigc::signal<void()>& signal_web_page_committed() { return web_page_committed_; }
    // A document finished loading (or failed to); `location` names it.
    sigc::signal<void(const std::string& location)>& signal_finished() { return finished_; }

private:
    void on_address_box_changed();
    bool on_address_entry_key_press(GdkEventKey* event);
    bool on_page_key_press(GdkEventKey* event);
    void on_browser_status_text(const std::string& text);
    void on_browser_history_changed(bool can_go_back, bool can_go_forward);
    void on_browser_committed(const std::string& location);
    void on_browser_finished(const std::string& location);

    Gtk::ComboBoxText& address_box_;
    StatusBar& status_bar_;
    Commands& commands_;
    Browser& browser_;
    std::vector<std::string> address_history_;
    bool selecting_history_ = false;  // the pane's own choice of the top history entry
    sigc::signal<void()> going_to_address_;
    sigc::signal<void(const std::string& folder)> folder_asked_;
    sigc::signal<void()> web_page_committed_;
    sigc::signal<void(const std::string&)> finished_;
};

}  // namespace qm
