#include "browser/engine/WebKitBrowser.h"

#include "base/Errors.h"
#include "browser/TextSize.h"
#include "browser/address/AddressGrants.h"
#include "browser/address/BrowserAddress.h"
#include "browser/address/PageRequestRule.h"
#include "browser/engine/FindBar.h"
#include "browser/engine/context/BrowserContext.h"
#include "browser/engine/guard/PagePolicy.h"
#include "browser/engine/pages/MadePageColours.h"
#include "browser/engine/windows/DownloadHandler.h"
#include "browser/engine/windows/PagePrintJob.h"
#include "previews/StoppedPage.h"
#include "previews/render/MediaServer.h"

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace qm {
namespace {

constexpr const char* kHomePage = "about:blank";
constexpr const char* kLoadingText = "読み込み中...";
constexpr const char* kDoneText = "完了";

// Delivers one event to the program; an error from its handlers goes to the error hook, so
// the next event is still delivered and nothing unwinds into the engine.
template <class Signal, class... Args>
void deliver(Signal& signal, const Args&... args) {
    guarded([&] { signal.emit(args...); });
}

}  // namespace

void set_engine_features(WebKitSettings* settings,
                         std::initializer_list<std::string_view> identifiers, bool enabled) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        const std::string_view identifier = webkit_feature_get_identifier(feature);
        if (std::find(identifiers.begin(), identifiers.end(), identifier) != identifiers.end())
            webkit_settings_set_feature_enabled(settings, feature, enabled);
    }
    webkit_feature_list_unref(features);
}

// Preconnections and name look-ups a page asks for by its links open connections beside every
// request, where no rule sees them.
void allow_connection_hints(WebKitSettings* settings, bool allowed) {
    set_engine_features(
        settings, {"LinkPreconnect", "LinkDNSPrefetch", "LinkPreconnectEarlyHints", "LinkPrefetch"},
        allowed);
}

GObjectRef<WebKitSettings> browser_settings() {
    auto settings = GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
    // Local pages stay confined to themselves, as the engine has them by default.
    webkit_settings_set_allow_file_access_from_file_urls(settings.get(), FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings.get(), FALSE);
    webkit_settings_set_zoom_text_only(settings.get(), TRUE);
    // No GPU here: compositing in software costs no time and a fifth less memory.
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Reads a file that declares no charset by guessing, as a Japanese user's files need.
    set_engine_features(settings.get(), {"UsesEncodingDetector"}, true);
    // Until a web page is shown, no connection goes out that the guard does not see.
    allow_connection_hints(settings.get(), false);
    return settings;
}

// The engine's C signals, each reaching the browser under a catch-all.
struct WebKitBrowserEvents {
    static WebKitBrowser& of(gpointer data) { return *static_cast<WebKitBrowser*>(data); }

    static void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        guarded([&] { of(data).on_load_changed(event); });
    }
    static gboolean load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                gpointer data) {
        gboolean shown = FALSE;
        guarded([&] { shown = of(data).on_load_failed(uri, error); });
        return shown;  // else the engine shows its own error page
    }
    static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer data) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            gboolean decided = FALSE;
            guarded([&] {
                decided =
                    of(data).on_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            });
            return decided;
        }
        if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        gboolean decided = FALSE;
        guarded([&] { decided = of(data).on_response(WEBKIT_RESPONSE_POLICY_DECISION(decision)); });
        return decided;
    }
    static void mouse_target_changed(WebKitWebView*, WebKitHitTestResult* hit, guint,
                                     gpointer data) {
        guarded([&] {
            const gchar* link = webkit_hit_test_result_context_is_link(hit)
                                    ? webkit_hit_test_result_get_link_uri(hit)
                                    : nullptr;
            of(data).on_mouse_target_changed(link ? link : "");
        });
    }
    static void history_changed(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                gpointer data) {
        guarded([&] { of(data).on_history_changed(); });
    }
    static gboolean key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
        gboolean handled = FALSE;
        guarded([&] { handled = of(data).on_view_key_press(event); });
        return handled;
    }
    static GtkWidget* create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
        GtkWidget* created = nullptr;
        guarded([&] { created = of(data).on_create(view, action); });
        return created;
    }
    static gboolean context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                 WebKitHitTestResult* hit, gpointer data) {
        gboolean handled = FALSE;
        guarded([&] { handled = of(data).on_context_menu(menu, hit); });
        return handled;
    }
};

WebKitBrowser::WebKitBrowser()
    : cancellable_(GObjectRef<GCancellable>::adopt(g_cancellable_new())) {
    overlay_.add_overlay(bar_);
    overlay_.show();
    set_up_whole_file();
    // The engine's start (its settings, context and view) costs more than the rest of the window
    // together: the window is drawn first, and the view made right after the frame that drew the
    // pane, ahead of other waiting work such as a large folder's rows. A pane never drawn gets
    // its view once the main loop has nothing else to do, or when something needs it.
    make_view_when_idle(G_PRIORITY_LOW);
    first_drawn_ = overlay_.signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
            first_drawn_.reset();
            make_view_when_idle(GDK_PRIORITY_REDRAW + 1);
            return false;
        },
        false);
}

void WebKitBrowser::make_view_when_idle(int priority) {
    make_view_later_ = Glib::signal_idle().connect(
        [this] {
            guarded([&] { make_view(); });
            return false;
        },
        priority);
}

void WebKitBrowser::make_view() {
    if (view_) return;
    make_view_later_.reset();
    first_drawn_.reset();
    settings_ = browser_settings();
    view_ = GObjectRef<WebKitWebView>::sink(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", browser_context(), "settings",
                     settings_.get(), "website-policies", browser_website_policies(), nullptr)));
    WebKitWebView* view = view_.get();
    widget_ = Glib::wrap(GTK_WIDGET(view));
    handlers_.emplace_back(view, "load-changed", G_CALLBACK(WebKitBrowserEvents::load_changed),
                           this);
    handlers_.emplace_back(view, "load-failed", G_CALLBACK(WebKitBrowserEvents::load_failed), this);
    handlers_.emplace_back(view, "decide-policy", G_CALLBACK(WebKitBrowserEvents::decide_policy),
                           this);
    handlers_.emplace_back(view, "mouse-target-changed",
                           G_CALLBACK(WebKitBrowserEvents::mouse_target_changed), this);
    handlers_.emplace_back(view, "create", G_CALLBACK(WebKitBrowserEvents::create), this);
    handlers_.emplace_back(view, "key-press-event", G_CALLBACK(WebKitBrowserEvents::key_press),
                           this);
    handlers_.emplace_back(view, "context-menu", G_CALLBACK(WebKitBrowserEvents::context_menu),
                           this);
    handlers_.emplace_back(webkit_web_view_get_back_forward_list(view), "changed",
                           G_CALLBACK(WebKitBrowserEvents::history_changed), this);
    auto status = [this](const std::string& text) { deliver(signal_status_text(), text); };
    downloads_ = std::make_unique<DownloadHandler>(view, status, [this] { return toplevel(); });
    PagePolicy::Hooks hooks;
    hooks.print = [this] {
        if (has_document_) print();
        return true;
    };
    hooks.stopped = [this](StopReason reason) { on_page_stopped(reason); };
    hooks.program_request = [this] { return load_.asked(); };
    hooks.status = status;
    policy_ = std::make_unique<PagePolicy>(view, bar_, std::move(hooks));
    // The engine's own drop handling would load a dropped file in the page alone, past the
    // folder panes; drops go to the window, whose one rule handles them wherever they land.
    gtk_drag_dest_unset(GTK_WIDGET(view));
    widget_->show();
    find_bar_ = std::make_unique<FindBar>(view, [this] { show_whole_text(); });
    overlay_.add(*widget_);
    overlay_.add_overlay(*find_bar_);
    if (focus_wanted_) gtk_widget_grab_focus(GTK_WIDGET(view));
    // The web process starts with the first load. Starting it earlier, by running a script in
    // the view, would start a JavaScript engine in this process too, for 3 MiB.
    if (pending_address_) navigate(*std::exchange(pending_address_, std::nullopt));
}

WebKitBrowser::~WebKitBrowser() {
    g_cancellable_cancel(cancellable_.get());
    if (made_page_cancellable_) g_cancellable_cancel(made_page_cancellable_.get());
    cancel_document();
    if (view_) address_grants().forget(view_.get());
    handlers_.clear();
    policy_.reset();
    downloads_.reset();
}

bool WebKitBrowser::has_document() const { return has_document_; }

bool WebKitBrowser::guard_holds() const { return policy_ && policy_->guard_holds(); }

std::string WebKitBrowser::location() const {
    if (!view_) return {};
    const gchar* uri = webkit_web_view_get_uri(view_.get());
    if (!uri) return {};
    // A made page stays the file it shows at any of its headings.
    return shown_location(made_page_shown() ? made_page_uri_ : std::string(uri));
}

void WebKitBrowser::navigate(const std::string& url) {
    // A pane that joined a window already on screen gets its view at once: the frame it waited
    // for has been drawn.
    Gtk::Widget* window = overlay_.get_toplevel();
    if (!view_ && window->get_is_toplevel() && window->get_mapped()) make_view();
    if (!view_ || !content_rules_ready()) {
        // Loaded as soon as the view is made and the rules every page lives under hold; the
        // newest request wins.
        if (view_ && !pending_address_)
            when_content_rules_ready([this, alive = std::weak_ptr<bool>(alive_)] {
                if (alive.lock() && pending_address_)
                    navigate(*std::exchange(pending_address_, std::nullopt));
            });
        pending_address_ = url;
        return;
    }
    const std::string uri = address_to_uri(url, Glib::get_current_dir());
    if (show_special_file(uri)) return;
    request(uri);
}

bool WebKitBrowser::start_request(std::optional<std::string> asked) {
    ++made_page_request_;
    drop_made_page_work();
    cancel_document();  // the person has moved on
    leave_whole_file();
    const bool ends = asked.has_value();
    load_.begin(std::move(asked));
    return ends && policy_->end_if_unresponsive();
}

void WebKitBrowser::request(const std::string& uri) {
    start_request(uri);
    load_address(uri);
}

// A local file whose path is not UTF-8 goes to the engine under our own scheme, granted to this
// view for the file the person asked for.
void WebKitBrowser::load_address(const std::string& uri) {
    if (show_restricted_port(uri)) return;
    if (is_non_utf8_file_uri(uri)) {
        const std::string path = uri_to_location(uri);
        const std::string token = address_grants().grant(view_.get(), AddressGrant{path, {}});
        webkit_web_view_load_uri(view_.get(), local_file_address(token, path).c_str());
        return;
    }
    webkit_web_view_load_uri(view_.get(), uri.c_str());
}

// Going back or forward to a document under our own schemes brings its grant back. A link the
// person follows from a page under our file scheme to another file is followed as the person's
// own request; the page itself gets nothing more under the scheme.
bool WebKitBrowser::on_navigation_action(WebKitNavigationPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    const gchar* asked = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string target = asked ? asked : "";
    if (!target.starts_with("quillmere-")) return false;
    const std::string token = address_token(target);
    // The head's "すべて表示" leads to the whole-file view, which reads any size.
    if (!made_page_whole_address_.empty() && token == address_token(made_page_whole_address_) &&
        webkit_navigation_action_get_navigation_type(action) !=
            WEBKIT_NAVIGATION_TYPE_BACK_FORWARD) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        view_as(ViewAs::text);
        return true;
    }
    if (webkit_navigation_action_get_navigation_type(action) ==
        WEBKIT_NAVIGATION_TYPE_BACK_FORWARD) {
        address_grants().revive(token, view_.get());
        return false;
    }
    const AddressGrant* grant = address_grants().find(token, view_.get());
    if (!target.starts_with(kLocalFileScheme) || !grant || uri_to_location(target) == grant->path)
        return false;
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    if (webkit_navigation_action_is_user_gesture(action)) {
        GCharPtr file(g_filename_to_uri(uri_to_location(target).c_str(), nullptr, nullptr));
        if (file)
            Glib::signal_idle().connect_once(
                [this, uri = std::string(file.get()), alive = std::weak_ptr<bool>(alive_)] {
                    if (alive.lock()) guarded([&] { navigate(uri); });
                });
    }
    return true;
}

// A page that was ended leaves our page in its place, under its own address, unless the
// person has asked for another meanwhile.
void WebKitBrowser::on_page_stopped(StopReason reason) {
    if (load_.asked() && !load_.asked_address().empty()) {
        load_address(load_.asked_address());
        return;
    }
    const gchar* uri = webkit_web_view_get_uri(view_.get());
    std::string address = uri ? uri : "about:blank";
    load_.expect_load();
    webkit_web_view_load_alternate_html(view_.get(),
                                        stopped_page(uri_to_location(address), reason).c_str(),
                                        address.c_str(), address.c_str());
}

void WebKitBrowser::save_linked_file(const std::string& uri) {
    make_view();
    downloads_->download(uri);
}

void WebKitBrowser::go_back() {
    if (!can_go_back()) throw BrowserError("there is no earlier page");
    start_request("");
    webkit_web_view_go_back(view_.get());
}

void WebKitBrowser::go_forward() {
    if (!can_go_forward()) throw BrowserError("there is no later page");
    start_request("");
    webkit_web_view_go_forward(view_.get());
}

void WebKitBrowser::go_home() {
    if (!view_) {
        navigate(kHomePage);
        return;
    }
    request(kHomePage);
}

void WebKitBrowser::refresh() {
    if (!view_) return;  // nothing was loaded yet
    if (start_request("")) return;
    // A made page is made anew from the file, which may have grown since.
    const gchar* uri = webkit_web_view_get_uri(view_.get());
    if (uri && made_page_shown()) {
        webkit_web_view_load_uri(view_.get(), uri);
        return;
    }
    webkit_web_view_reload(view_.get());
}

void WebKitBrowser::stop() {
    if (!view_) {
        pending_address_.reset();
        return;
    }
    if (policy_->end_if_unresponsive()) return;
    webkit_web_view_stop_loading(view_.get());
}

bool WebKitBrowser::can_go_back() const {
    return view_ && webkit_web_view_can_go_back(view_.get());
}

bool WebKitBrowser::can_go_forward() const {
    return view_ && webkit_web_view_can_go_forward(view_.get());
}

Gtk::Widget& WebKitBrowser::widget() { return frame_; }

void WebKitBrowser::focus_page(bool backwards) {
    if (whole_file_.get_visible()) {
        whole_file_.area().grab_focus();
        return;
    }
    // The view's own focus handler starts the page at its first or last element.
    GtkWidget* view = GTK_WIDGET(this->view());
    if (!gtk_widget_child_focus(view, backwards ? GTK_DIR_TAB_BACKWARD : GTK_DIR_TAB_FORWARD))
        gtk_widget_grab_focus(view);
}

void WebKitBrowser::grab_focus() {
    if (whole_file_.get_visible())
        whole_file_.area().grab_focus();
    else if (view_)
        gtk_widget_grab_focus(GTK_WIDGET(view_.get()));
    else
        focus_wanted_ = true;
}

void WebKitBrowser::on_load_changed(int event) {
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        load_.on_started();
        failed_uri_.clear();
        deliver(signal_status_text(), std::string(kLoadingText));
        break;
    case WEBKIT_LOAD_COMMITTED:
        retire_grants();
        // The player's file is served only while its page is on view.
        if (const gchar* uri = webkit_web_view_get_uri(view_.get());
            media_ && (!uri || uri != media_page_uri_)) {
            media_->revoke();
            media_page_uri_.clear();
        }
        load_.on_committed();
        has_document_ = true;
        committed_location_ = location();
        on_file_committed();
        deliver(signal_committed(), committed_location_);
        break;
    case WEBKIT_LOAD_FINISHED: {
        if (load_.on_finished()) break;
        // A failed load finishes too, reporting the address it failed on. While a newer request
        // has not started yet, the engine's location is already that request's address, but
        // what finishes is the document committed before it.
        std::string url = !failed_uri_.empty() ? shown_location(failed_uri_)
                          : load_.asked()      ? committed_location_
                                               : location();
        failed_uri_.clear();
        deliver(signal_status_text(), std::string(kDoneText));
        find_bar_->search_again();
        deliver(signal_finished(), url);
        break;
    }
    default: break;
    }
}

// Only the document on view keeps its grant: its own address's, the one its "すべて表示"
// leads to, or its font's faces.
void WebKitBrowser::retire_grants() {
    const gchar* shown = webkit_web_view_get_uri(view_.get());
    const std::string uri = shown ? shown : "";
    std::string kept;
    if (uri.starts_with("quillmere-"))
        kept = address_token(uri);
    else if (made_page_shown() && !made_page_whole_address_.empty())
        kept = address_token(made_page_whole_address_);
    address_grants().retire_except(view_.get(), kept);
    if (made_page_shown() && !made_page_faces_token_.empty())
        address_grants().revive(made_page_faces_token_, view_.get());
}

bool WebKitBrowser::on_load_failed(const char* uri, const GError* error) {
    // The response we replaced ends as a failure; our page's own load reports in its stead.
    if (load_.on_failed(
            g_error_matches(error, WEBKIT_POLICY_ERROR,
                            WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)))
        return false;
    failed_uri_ = uri ? uri : "";
    return show_failed_load(uri, error);
}

// A link's address while the pointer is on it; an empty text once it leaves.
void WebKitBrowser::on_mouse_target_changed(const std::string& linkUri) {
    if (linkUri.empty() && !link_shown_) return;
    link_shown_ = !linkUri.empty();
    deliver(signal_status_text(), linkUri);
}

void WebKitBrowser::on_history_changed() {
    deliver(signal_history_changed(), can_go_back(), can_go_forward());
}

EditingState WebKitBrowser::editing_state() const {
    if (!has_document_) return {};
    WebKitEditorState* state = webkit_web_view_get_editor_state(view_.get());
    if (!state) return {};
    return {static_cast<bool>(webkit_editor_state_is_cut_available(state)),
            static_cast<bool>(webkit_editor_state_is_copy_available(state)),
            static_cast<bool>(webkit_editor_state_is_paste_available(state))};
}

void WebKitBrowser::run_editing_command(const char* command) {
    require_document();
    webkit_web_view_execute_editing_command(view_.get(), command);
}

void WebKitBrowser::select_all() { run_editing_command(WEBKIT_EDITING_COMMAND_SELECT_ALL); }

void WebKitBrowser::cut() { run_editing_command(WEBKIT_EDITING_COMMAND_CUT); }

void WebKitBrowser::copy() { run_editing_command(WEBKIT_EDITING_COMMAND_COPY); }

void WebKitBrowser::paste() { run_editing_command(WEBKIT_EDITING_COMMAND_PASTE); }

void WebKitBrowser::require_document() const {
    if (!has_document_) throw BrowserError("no document is shown");
}

int WebKitBrowser::text_size() const {
    require_document();
    return text_zoom_level(webkit_web_view_get_zoom_level(view_.get()));
}

void WebKitBrowser::set_text_size(int size) {
    require_document();
    if (size < 0 || size >= kTextSizeCount) throw BrowserError("no such text size");
    webkit_web_view_set_zoom_level(view_.get(), text_zoom_factor(size));
}

}  // namespace qm
