#pragma once
// The browser pane on WebKitGTK: Browser over one WebKitWebView, with the engine's own
// windows for saving, printing, previewing, page properties and pages that open new windows.

#include "base/GHandles.h"
#include "browser/Browser.h"
#include "browser/engine/LoadState.h"
#include "browser/engine/PageBar.h"
#include "browser/engine/windows/OwnedWindows.h"
#include "browser/engine/windows/PageSave.h"
#include "browser/wholefile/ViewAsBar.h"
#include "browser/wholefile/WholeFileView.h"

#include <gtk/gtk.h>
#include <gtkmm/overlay.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitResponsePolicyDecision WebKitResponsePolicyDecision;
typedef struct _WebKitNavigationPolicyDecision WebKitNavigationPolicyDecision;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitNavigationAction WebKitNavigationAction;
typedef struct _WebKitContextMenu WebKitContextMenu;
typedef struct _WebKitHitTestResult WebKitHitTestResult;

namespace qm {

class DownloadHandler;
class FindBar;
class MadePageColours;
struct MadePageBuild;
class MediaServer;
class PagePolicy;
class PagePrintJob;
enum class StopReason;
struct MadePageBuild;
struct UnshownResource;

// The engine settings of every browser pane; the preview benchmark's bare view takes them too.
GObjectRef<WebKitSettings> browser_settings();
// Turns one of the engine's features, by its identifier, on or off.
void set_engine_features(WebKitSettings* settings,
                         std::initializer_list<std::string_view> identifiers, bool enabled);
// The links by which a page asks for connections ahead of its requests: for web pages alone.
void allow_connection_hints(WebKitSettings* settings, bool allowed);

// What the page naming a file that cannot be shown says of it, for the hex view in its place.
std::string unshown_file_facts(const UnshownResource& resource);

// The location an engine address stands for: a local file's path, also for the address that
// shows the whole of a text file.
std::string shown_location(const std::string& uri);
// The address without its fragment: the document a same-page link ("#faq") stays on.
std::string document_address(const std::string& uri);

// The order of WebKit's load events this class relies on, for one navigation:
//   (request)                navigate, go_home, go_back, go_forward, refresh. The engine's
//                            location names the request at once. A document committed before
//                            may still finish after this: its FINISHED comes first, then this
//                            load's own events follow (the engine keeps the request).
//   load-changed STARTED     status "読み込み中..."; the address of an earlier failure is dropped.
//   load-changed REDIRECTED  nothing: the location simply follows the redirect.
//   decide-policy RESPONSE   for the main resource, before anything is shown. A response the
//                            engine cannot show, or would save, is ignored and the made page
//                            naming it is loaded in its place, under the resource's address.
//                            The ignored load then fails (interrupted by a policy change)
//                            before our page commits, and finishes; neither is passed on, so
//                            the program hears of one load, our page's.
//   load-changed COMMITTED   the document is there: has_document() and signal_committed().
//   load-failed              any other failure, before FINISHED: its address is kept for the
//                            finished report, and our page saying what happened is loaded
//                            under it (as the engine's own error page would be).
//   load-changed FINISHED    status "完了" and signal_finished() with the document's location,
//                            or the address that failed. Before the newer request has started,
//                            the location is already that request's, so the finished document
//                            is named by the location it committed under.
class WebKitBrowser : public Browser {
public:
    WebKitBrowser();
    ~WebKitBrowser() override;
    WebKitBrowser(const WebKitBrowser&) = delete;
    WebKitBrowser& operator=(const WebKitBrowser&) = delete;

    bool has_document() const override;
    std::string location() const override;
    void navigate(const std::string& url) override;
    void go_back() override;
    void go_forward() override;
    void go_home() override;
    void refresh() override;
    void stop() override;
    bool can_go_back() const override;
    bool can_go_forward() const override;
    EditingState editing_state() const override;
    void select_all() override;
    void cut() override;
    void copy() override;
    void paste() override;
    int text_size() const override;
    void set_text_size(int size) override;
    void save_as() override;
    void page_setup() override;
    void print() override;
    void print_preview() override;
    void show_properties() override;
    Gtk::Widget& widget() override;
    void grab_focus() override;
    Gtk::Widget* page_bar_widget() override { return &bar_; }
    void focus_page(bool backwards) override;
    bool reclaim_key(GdkEventKey* event) override;

    // The view, made now if it is not yet.
    WebKitWebView* view() {
        make_view();
        return view_.get();
    }

    // The find bar over the page (Ctrl+F in the page, or its context menu).
    void open_find_bar();
    // Shows the whole of the text file whose head is on view, as the page's "すべて表示" does.
    void show_whole_text();
    FindBar& find_bar() {
        make_view();
        return *find_bar_;
    }
    // Reads the shown file anew in `encoding` ("" for the one found in it), and keeps reading it
    // so until another is chosen. The pane's context menu offers it.
    void choose_encoding(const std::string& encoding);
    // The encoding chosen by hand for the shown file, or "".
    std::string chosen_encoding() const;

    // The parts of the page commands behind their dialogs. `done` gets null or the error.
    void save_page(const std::string& path, PageSaveMode mode,
                   std::function<void(std::exception_ptr)> done);
    // print and print preview use this page setup; the page-setup dialog replaces it.
    void set_page_setup(GtkPageSetup* setup);
    // The print dialog starts from these settings; printing replaces them with those chosen.
    void set_print_settings(GtkPrintSettings* settings);
    void print_to_pdf(const std::string& path, std::function<void(std::exception_ptr)> done);
    // The windows this browser opened on its own (pop-ups, previews, dialogs) still alive.
    std::size_t own_window_count() const { return windows_.count(); }
    // Saves what `uri` names through the save dialog, as the page's context menu does.
    void save_linked_file(const std::string& uri);
    // What the pane says about the page over it (its alerts, what was kept from it).
    PageBar& page_bar() { return bar_; }
    // The page guard of the view's web process said that it holds.
    bool guard_holds() const;

    // How the local file on view is shown (WebKitBrowserWholeFile.cpp): its page, or its bytes
    // as text or hex in the whole-file view over the page.
    void view_as(ViewAs view);
    ViewAs viewing_as() const;
    // "末尾へ" and "末尾を追う": the file's own end, in text unless hex is on view.
    void show_file_end();
    void follow_file_end(bool follow);
    ViewAsBar& view_as_bar() { return view_as_; }
    WholeFileView& whole_file_view() { return whole_file_; }

private:
    friend struct WebKitBrowserEvents;

    // Makes the engine's settings, view and the parts on it, and starts the web process; at
    // the latest once the main loop has nothing more urgent to do (the window's first frame).
    void make_view();
    void make_view_when_idle(int priority);

    // Engine events.
    void on_load_changed(int event);
    // True when the failure is shown by the made page, in place of the engine's.
    bool on_load_failed(const char* uri, const GError* error);
    bool show_failed_load(const char* uri, const GError* error);
    bool show_restricted_port(const std::string& uri);
    // A response the engine cannot show, or one it would save, is replaced by a made page.
    bool on_response(WebKitResponsePolicyDecision* decision);
    // A local pipe, socket or device at `uri` gets our page in its place; false for others.
    bool show_special_file(const std::string& uri);
    // A local file that a made page shows better, built off the main thread.
    bool show_folder_page(WebKitResponsePolicyDecision* decision, const std::string& uri,
                          const std::string& path);
    void on_folder_page_built(std::uint64_t request, const std::string& uri,
                              const std::string& page);
    bool show_made_page(WebKitResponsePolicyDecision* decision, const std::string& uri,
                        const std::string& mimeType);
    // The document on view is the made page shown last, at whatever heading of it.
    bool made_page_shown() const;
    static void on_made_page_built(GObject* source, GAsyncResult* result, gpointer self);
    void show_built_page(const MadePageBuild& build, const std::string& page);
    // A note's fenced code is coloured a few blocks per dispatch, then the note is shown.
    void colour_then_show(MadePageBuild build);
    // The made page on its way is not wanted any more: its building and colouring stop.
    void drop_made_page_work();
    // A player for a local audio or video file, fed by our own server (MediaServer.h).
    void show_media_page(const std::string& uri, const std::string& path,
                         const std::string& mimeType, std::uint64_t size);
    static void on_page_allowed(GObject* view, GAsyncResult* result, gpointer pending);
    // Tells the page guard that the page of `uri` may load from `address`, then shows `page`.
    void allow_then_show(const char* message, const std::string& uri, const std::string& address,
                         std::string page);
    void on_mouse_target_changed(const std::string& linkUri);
    bool on_view_key_press(GdkEventKey* event);
    void note_tab_press(const GdkEventKey& event);
    void on_history_changed();
    GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction* action);
    GtkWidget* open_popup(WebKitWebView* opener);
    // The pane's own entries and the download handler's take the engine's menu over.
    bool on_context_menu(WebKitContextMenu* menu, WebKitHitTestResult* hit);
    bool add_own_menu_entries(WebKitContextMenu* menu);
    void on_page_stopped(StopReason reason);
    // Every request starts here: the made pages of older ones are dropped, and the engine's next
    // load is this one's. `asked` is the address asked for (LoadState::begin); then a page that
    // does not answer is ended first, and true says it was.
    bool start_request(std::optional<std::string> asked);
    // The person's new request wins over a page that does not answer.
    void request(const std::string& uri);
    void load_address(const std::string& uri);
    // True when the decision was taken here.
    bool on_navigation_action(WebKitNavigationPolicyDecision* decision);
    void retire_grants();
    void set_up_whole_file();
    void on_file_committed();
    void leave_whole_file();
    bool on_view_as_key_press(GdkEventKey* event);
    // A local PDF is shown by the engine's viewer once the guard lets the viewer in for it.
    bool show_pdf(WebKitResponsePolicyDecision* decision, const std::string& uri);
    // An office document as its pages, converted off the main thread (DocumentConversion.h).
    bool show_document(WebKitResponsePolicyDecision* decision, const std::string& uri,
                       const std::string& path);
    static void on_document_converted(GObject* source, GAsyncResult* result, gpointer self);
    static void on_document_pdf_allowed(GObject* view, GAsyncResult* result, gpointer pending);
    void cancel_document();

    // page commands.
    void require_document() const;
    void run_editing_command(const char* command);
    void print_with_dialog(Gtk::Window* parent);
    static void on_properties_read(GObject* resource, GAsyncResult* result, gpointer request);
    PagePrintJob& start_print_job(GtkPrintSettings* settings,
                                  std::function<void(std::exception_ptr)> done);
    Gtk::Window* toplevel();
    void show_error(const std::string& text);

    GObjectRef<WebKitSettings> settings_;
    GObjectRef<WebKitWebView> view_;
    Gtk::Widget* widget_ = nullptr;
    Gtk::Box frame_{Gtk::ORIENTATION_VERTICAL};  // the view-as bar above the overlay
    ViewAsBar view_as_;
    Gtk::Overlay overlay_;  // the view with the page's bar and the find bar over it
    WholeFileView whole_file_;
    std::string hex_on_commit_;  // a file that cannot be shown opens as hex once committed
    std::string unshown_facts_;  // and the facts of its page stand above the hex
    PageBar bar_;
    std::unique_ptr<PagePolicy> policy_;
    std::unique_ptr<DownloadHandler> downloads_;
    GObjectRef<GCancellable> cancellable_;
    // Cancelled when the made page being built is no longer wanted, so that its reading stops.
    GObjectRef<GCancellable> made_page_cancellable_;
    GObjectRef<GtkPageSetup> page_setup_;
    GObjectRef<GtkPrintSettings> print_settings_;
    bool has_document_ = false;
    bool link_shown_ = false;
    std::string failed_uri_;
    std::string committed_location_;  // the document committed last
    LoadState load_;
    std::uint64_t made_page_request_ = 0;  // the newest; the page of an older one is dropped
    std::string made_page_uri_;            // the made page shown last, without a fragment
    std::string made_page_whole_address_;  // its whole text, when it shows only the head
    std::string made_page_faces_token_;    // its font's faces, when it is a font's page
    std::map<std::string, std::string> encodings_;  // chosen by hand, by file
    std::unique_ptr<MediaServer> media_;            // made for the first audio or video file shown
    std::string media_page_uri_;                    // the file it serves now
    // The conversion of the document asked for last, while it runs.
    GObjectRef<GCancellable> document_cancellable_;
    std::unique_ptr<MadePageColours> colours_;  // of the newest code page, while colouring
    std::vector<std::unique_ptr<PagePrintJob>> print_jobs_;
    std::unique_ptr<FindBar> find_bar_;
    GObjectRef<GSimpleActionGroup> actions_;  // the context menu's own entries
    OwnedWindows windows_;
    ScopedConnection make_view_later_;
    ScopedConnection first_drawn_;
    std::optional<std::string> pending_address_;  // asked for before the view was made
    bool focus_wanted_ = false;                   // the same for the keyboard focus
    // The last Tab press the page was given (WebKitBrowserFocus.cpp).
    struct KeyPress {
        guint32 time;
        guint keyval, state;
        guint16 keycode;
        bool operator==(const KeyPress&) const = default;
    };
    std::optional<KeyPress> page_tab_;
    std::vector<SignalHandler> handlers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for callbacks that outlive us
};

}  // namespace qm
