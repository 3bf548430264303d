#pragma once
// The browser pane as the program sees it: a small surface modelled on the embedded browser
// control (document test, location, navigation, command status and execution, five events).
// WebKitBrowser is the real engine; tests use FakeBrowser.

#include <sigc++/sigc++.h>

#include <string>
#include <variant>

namespace Gtk {
class Widget;
}

namespace qm {

// Command identifiers and options, with the values the control uses.
enum OleCmdId : int {
    OLECMDID_SAVEAS = 4,
    OLECMDID_PRINT = 6,
    OLECMDID_PRINTPREVIEW = 7,
    OLECMDID_PAGESETUP = 8,
    OLECMDID_PROPERTIES = 10,
    OLECMDID_CUT = 11,
    OLECMDID_COPY = 12,
    OLECMDID_PASTE = 13,
    OLECMDID_SELECTALL = 17,
    OLECMDID_ZOOM = 19,
};
enum OleCmdExecOpt : int { OLECMDEXECOPT_PROMPTUSER = 1, OLECMDEXECOPT_DONTPROMPTUSER = 2 };
inline constexpr int OLECMDF_SUPPORTED = 1;
inline constexpr int OLECMDF_ENABLED = 2;
inline constexpr int CSC_NAVIGATEFORWARD = 1;
inline constexpr int CSC_NAVIGATEBACK = 2;

// The in and out arguments of exec_wb: empty, an integer, or text.
using OleVariant = std::variant<std::monostate, int, std::string>;

class Browser {
public:
    virtual ~Browser() = default;

    // The document test: false until the first navigation has committed.
    virtual bool has_document() const = 0;
    // The current location; a local file is given by its path, not as a file:// URI.
    virtual std::string location_url() const = 0;
    // Starts loading and returns at once; the load reports through the events.
    virtual void navigate(const std::string& url) = 0;
    virtual void go_back() = 0;
    virtual void go_forward() = 0;
    virtual void go_home() = 0;
    virtual void refresh() = 0;
    virtual void stop() = 0;
    // OLECMDF_* flags for a command.
    virtual int query_status_wb(int cmd) = 0;
    // Runs a command; `in` and `out` may be null (omitted). A failure throws BrowserError.
    virtual void exec_wb(int cmd, int option, const OleVariant* in, OleVariant* out) = 0;

    // The widget that shows the page, and keyboard focus to it.
    virtual Gtk::Widget& Widget() = 0;
    virtual void grab_focus() = 0;

    // Events. An error escaping a handler is caught where the event is delivered and handed to
    // the application's error hook (report_error); it never unwinds into the engine.
    sigc::signal<void(const std::string& text)> StatusTextChange;
    sigc::signal<void(int command, bool enable)> CommandStateChange;
    sigc::signal<void()> NewWindow2;
    sigc::signal<void(const std::string& url)> NavigateComplete2;
    sigc::signal<void(const std::string& url)> document_complete;
};

}  // namespace qm
