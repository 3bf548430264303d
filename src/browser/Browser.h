#pragma once
// The browser pane as the program sees it: the document it shows, navigation, the page
// commands and the signals of a load. WebKitBrowser is the real engine; tests use FakeBrowser.
// A failing call throws BrowserError (base/Errors.h).

#include <sigc++/sigc++.h>

#include <string>

namespace Gtk {
class Widget;
}
typedef struct _GdkEventKey GdkEventKey;

namespace qm {

// Which clipboard commands the page allows now (a selection to copy, a field to paste into).
struct EditingState {
    bool cut = false;
    bool copy = false;
    bool paste = false;
    bool operator==(const EditingState&) const = default;
};

class Browser {
public:
    virtual ~Browser() = default;

    // False until the first navigation has committed.
    virtual bool has_document() const = 0;
    // The current location; a local file is given by its path, not as a file:// URI.
    virtual std::string location() const = 0;
    // Starts loading and returns at once; the load reports through the signals.
    virtual void navigate(const std::string& url) = 0;
    virtual void go_back() = 0;
    virtual void go_forward() = 0;
    virtual void go_home() = 0;
    virtual void refresh() = 0;
    virtual void stop() = 0;
    virtual bool can_go_back() const = 0;
    virtual bool can_go_forward() const = 0;

    // Clipboard commands; select all is available whenever a document is shown.
    virtual EditingState editing_state() const = 0;
    virtual void select_all() = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;

    // The text size, 0 (smallest) to 4 (largest); 2 is the page's own size.
    virtual int text_size() const = 0;
    virtual void set_text_size(int size) = 0;

    // Commands with a dialog or window of the engine's own; they return once it is open.
    virtual void save_as() = 0;
    virtual void page_setup() = 0;
    virtual void print() = 0;
    virtual void print_preview() = 0;
    virtual void show_properties() = 0;

    // The widget that shows the page, and keyboard focus to it.
    virtual Gtk::Widget& widget() = 0;
    virtual void grab_focus() = 0;
    // The bar over the page whose buttons Tab reaches before the page, where there is one.
    virtual Gtk::Widget* page_bar_widget() { return nullptr; }
    // Keyboard focus to the page as Tab (or Shift+Tab, backwards) brings it, so that the page
    // starts its own Tab order from that end.
    virtual void focus_page(bool backwards) {
        (void)backwards;
        grab_focus();
    }
    // A key press the window gets back after the page had it: true when the page has acted on
    // it already and takes it back, so that the window does nothing more with it.
    virtual bool reclaim_key(GdkEventKey* event) {
        (void)event;
        return false;
    }

    // An error escaping a handler is caught where the signal is emitted and handed to the
    // application's error hook (report_error); it never unwinds into the engine.
    using StatusTextSignal = sigc::signal<void(const std::string& text)>;
    using HistorySignal = sigc::signal<void(bool canGoBack, bool canGoForward)>;
    using LocationSignal = sigc::signal<void(const std::string& location)>;
    using NewWindowSignal = sigc::signal<void()>;

    // A link's address under the pointer (empty once it leaves), or the load's progress.
    StatusTextSignal& signal_status_text() { return status_text_; }
    // Going back or forward became possible or impossible.
    HistorySignal& signal_history_changed() { return history_changed_; }
    // A load has committed: `location` is now the document shown, though not yet complete.
    LocationSignal& signal_committed() { return committed_; }
    // A document has finished loading, or failed to; `location` names it.
    LocationSignal& signal_finished() { return finished_; }
    // The page opened a window of its own.
    NewWindowSignal& signal_new_window() { return new_window_; }

private:
    StatusTextSignal status_text_;
    HistorySignal history_changed_;
    LocationSignal committed_;
    LocationSignal finished_;
    NewWindowSignal new_window_;
};

}  // namespace qm
