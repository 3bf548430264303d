/*
 * Runs the browser pane on one WebKitGTK view. Engine signals come in through static C callbacks,
 * which call the private On... methods under a catch-all; these update a few flags and pass events
 * to the program through Deliver. Load handling spans several signals: failedUri_,
 * replacingResponse_ and skipFinished_ carry what one signal learned to the later one that reports
 * it. Commands go the other way, from QueryStatusWB, which tells what is available, to ExecWB,
 * which runs it and throws EOleError while hasDocument_ is false, except for page setup.
 */
#include "platform/WebKitBrowser.h"

#include "platform/BrowserAddress.h"
#include "platform/Errors.h"
#include "platform/PagePrintJob.h"
#include "platform/TextZoom.h"

#include <glibmm/miscutils.h>
#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <utility>

namespace qm {
namespace {

constexpr const char* kHomePage = "about:blank";
constexpr const char* kLoadingText = "読み込み中...";
constexpr const char* kDoneText = "完了";

// Delivers one event to the program; an error from its handlers goes to the error hook, so
// the next event is still delivered and nothing unwinds into the engine.
template <class Signal, class... Args>
void Deliver(Signal& signal, const Args&... args) {
    Guarded([&] { signal.emit(args...); });
}

// Reads a file that declares no charset by guessing, as a Japanese user's files need.
void EnableEncodingDetector(WebKitSettings* settings) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    // The feature is looked up by its identifier. If the engine lists none by that name, the loop
    // ends without changing anything.
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (std::strcmp(webkit_feature_get_identifier(feature), "UsesEncodingDetector") == 0) {
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
        }
    }
    // The list is ours to release, while the features got from it belong to the list, so they are
    // used only before this.
    webkit_feature_list_unref(features);
}

// Select-all is the default case, so callers must pass only the four editing commands, as ExecWB
// does.
const char* EditingCommand(int cmd) {
    switch (cmd) {
    case OLECMDID_CUT: return WEBKIT_EDITING_COMMAND_CUT;
    case OLECMDID_COPY: return WEBKIT_EDITING_COMMAND_COPY;
    case OLECMDID_PASTE: return WEBKIT_EDITING_COMMAND_PASTE;
    default: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    }
}

}  // namespace

GObjectRef<WebKitSettings> BrowserSettings() {
    auto settings = GObjectRef<WebKitSettings>::Adopt(webkit_settings_new());
    // Local pages stay confined to themselves, as the engine has them by default.
    webkit_settings_set_allow_file_access_from_file_urls(settings.get(), FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings.get(), FALSE);
    // Zoom changes the view's zoom level; with this set, that resizes the text and leaves pictures
    // at their own size.
    webkit_settings_set_zoom_text_only(settings.get(), TRUE);
    // No GPU here: compositing in software costs no time and a fifth less memory.
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    EnableEncodingDetector(settings.get());
    return settings;
}

// The engine's C signals, each reaching the browser under a catch-all.
struct WebKitBrowserEvents {
    // `data` is the `this` that the constructor gives with each connection.
    static WebKitBrowser& Of(gpointer data) { return *static_cast<WebKitBrowser*>(data); }

    static void LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        // C code of the engine is the caller here, and a C++ exception must not pass through its
        // frames.
        Guarded([&] { Of(data).OnLoadChanged(event); });
    }
    static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                               gpointer data) {
        Guarded([&] { Of(data).OnLoadFailed(uri, error); });
        return FALSE;  // the engine shows its own error page
    }
    static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
        // For other decisions FALSE leaves the engine to its default handling.
        if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        // Stays FALSE if OnResponse throws, so the engine then decides by itself.
        gboolean decided = FALSE;
        Guarded([&] { decided = Of(data).OnResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision)); });
        return decided;
    }
    static void MouseTargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
        Guarded([&] {
            const gchar* link = webkit_hit_test_result_context_is_link(hit)
                                    ? webkit_hit_test_result_get_link_uri(hit)
                                    : nullptr;
            Of(data).OnMouseTargetChanged(link ? link : "");
        });
    }
    // What was added or removed is ignored; OnHistoryChanged asks the view for its present state
    // instead.
    static void HistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                               gpointer data) {
        Guarded([&] { Of(data).OnHistoryChanged(); });
    }
    static GtkWidget* Create(WebKitWebView* view, WebKitNavigationAction*, gpointer data) {
        // Stays null if OnCreate throws, which tells the engine that no window was made.
        GtkWidget* created = nullptr;
        Guarded([&] { created = Of(data).OnCreate(view); });
        return created;
    }
};

// Members are set in the order the header declares them: the view needs settings_, and widget_
// wraps view_. A new GTK widget has a floating reference, hence Sink rather than Adopt. widget_ is
// a plain pointer, good for as long as view_ holds the widget.
WebKitBrowser::WebKitBrowser()
    : settings_(BrowserSettings()),
      view_(GObjectRef<WebKitWebView>::Sink(
          WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings_.get())))),
      widget_(Glib::wrap(GTK_WIDGET(view_.get()))),
      cancellable_(GObjectRef<GCancellable>::Adopt(g_cancellable_new())) {
    WebKitWebView* view = view_.get();
    handlers_.emplace_back(view, "load-changed", G_CALLBACK(WebKitBrowserEvents::LoadChanged),
                           this);
    handlers_.emplace_back(view, "load-failed", G_CALLBACK(WebKitBrowserEvents::LoadFailed),
                           this);
    handlers_.emplace_back(view, "decide-policy", G_CALLBACK(WebKitBrowserEvents::DecidePolicy),
                           this);
    handlers_.emplace_back(view, "mouse-target-changed",
                           G_CALLBACK(WebKitBrowserEvents::MouseTargetChanged), this);
    handlers_.emplace_back(view, "create", G_CALLBACK(WebKitBrowserEvents::Create), this);
    // The history list is an object of its own, so its signal is connected there and not on the
    // view.
    handlers_.emplace_back(webkit_web_view_get_back_forward_list(view), "changed",
                           G_CALLBACK(WebKitBrowserEvents::HistoryChanged), this);
    widget_->show();
    // Starts the web process now, without loading a page: it takes most of a second, which
    // then passes while the program builds the rest of its window.
    webkit_web_view_evaluate_javascript(view, "void 0", -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

WebKitBrowser::~WebKitBrowser() {
    // Pending engine calls end as cancelled, which OnPropertiesRead checks before it touches the
    // browser. The handlers go next, while the view and the other members they use still exist.
    g_cancellable_cancel(cancellable_.get());
    handlers_.clear();
}

bool WebKitBrowser::HasDocument() const {
    return hasDocument_;
}

std::string WebKitBrowser::LocationURL() const {
    // The address is null until something has been loaded, which gives an empty location.
    const gchar* uri = webkit_web_view_get_uri(view_.get());
    return uri ? UriToLocation(uri) : std::string();
}

void WebKitBrowser::Navigate(const std::string& url) {
    webkit_web_view_load_uri(view_.get(), AddressToUri(url, Glib::get_current_dir()).c_str());
}

void WebKitBrowser::GoBack() {
    // Checked first because webkit_web_view_go_back returns nothing that would tell the caller it
    // had no page to go to.
    if (!webkit_web_view_can_go_back(view_.get())) throw EOleError("there is no earlier page");
    webkit_web_view_go_back(view_.get());
}

void WebKitBrowser::GoForward() {
    if (!webkit_web_view_can_go_forward(view_.get())) throw EOleError("there is no later page");
    webkit_web_view_go_forward(view_.get());
}

void WebKitBrowser::GoHome() {
    webkit_web_view_load_uri(view_.get(), kHomePage);
}

void WebKitBrowser::Refresh() {
    webkit_web_view_reload(view_.get());
}

void WebKitBrowser::Stop() {
    webkit_web_view_stop_loading(view_.get());
}

Gtk::Widget& WebKitBrowser::Widget() {
    return *widget_;
}

void WebKitBrowser::GrabFocus() {
    gtk_widget_grab_focus(GTK_WIDGET(view_.get()));
}

// A normal load passes through started, committed and finished in that order. The event comes as
// an int because the header does without the engine's own headers and their enums.
void WebKitBrowser::OnLoadChanged(int event) {
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        // A failure left from an earlier load must not be reported as the address of this one.
        failedUri_.clear();
        Deliver(StatusTextChange, std::string(kLoadingText));
        break;
    case WEBKIT_LOAD_COMMITTED:
        // A page has arrived, so a failure after this is an ordinary one and no longer the end of
        // the replaced response.
        replacingResponse_ = false;
        // The start of another load leaves this set, so commands go on working with the page still
        // on show.
        hasDocument_ = true;
        Deliver(NavigateComplete2, LocationURL());
        break;
    case WEBKIT_LOAD_FINISHED: {
        // Reads and resets the flag in one step, so just one finish is swallowed, with neither the
        // done text nor DocumentComplete.
        if (std::exchange(skipFinished_, false)) break;
        // A failed load finishes too, reporting the address it failed on.
        std::string url = failedUri_.empty() ? LocationURL() : UriToLocation(failedUri_);
        // The address is already copied to `url`, and the mark is cleared before the events go
        // out, so a handler that starts another load leaves nothing stale behind.
        failedUri_.clear();
        Deliver(StatusTextChange, std::string(kDoneText));
        Deliver(DocumentComplete, url);
        break;
    }
    default:
        break;
    }
}

// The engine signals a failure before the finish of the same load, so this only leaves a mark for
// OnLoadChanged and sends no event itself.
void WebKitBrowser::OnLoadFailed(const char* uri, const GError* error) {
    // The response we replaced ends as a failure; our page's own load reports in its stead.
    if (std::exchange(replacingResponse_, false) &&
        g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
        // failedUri_ stays as it was, so the replaced address cannot show up in the report of our
        // own page.
        skipFinished_ = true;
        return;
    }
    // The exchange above has run even when the error was of another kind, so the replacement is no
    // longer awaited. A null address becomes empty, which OnLoadChanged takes as no failure.
    failedUri_ = uri ? uri : "";
}

// A link's address while the pointer is on it; an empty text once it leaves.
void WebKitBrowser::OnMouseTargetChanged(const std::string& linkUri) {
    // Leaving a link sends one empty text; further moves over plain page send nothing, so they do
    // not wipe out a text such as the loading message.
    if (linkUri.empty() && !linkShown_) return;
    linkShown_ = !linkUri.empty();
    Deliver(StatusTextChange, linkUri);
}

void WebKitBrowser::OnHistoryChanged() {
    // The signal does not tell which direction changed, so both states are sent each time.
    Deliver(CommandStateChange, CSC_NAVIGATEBACK,
            static_cast<bool>(webkit_web_view_can_go_back(view_.get())));
    Deliver(CommandStateChange, CSC_NAVIGATEFORWARD,
            static_cast<bool>(webkit_web_view_can_go_forward(view_.get())));
}

// Answers with OLECMDF bits, or 0 for a command it does not know. Before the first page, print
// gives SUPPORTED alone, while page setup gives SUPPORTED and ENABLED.
int WebKitBrowser::QueryStatusWB(int cmd) {
    int whileShown = OLECMDF_SUPPORTED | (hasDocument_ ? OLECMDF_ENABLED : 0);
    switch (cmd) {
    case OLECMDID_CUT:
    case OLECMDID_COPY:
    case OLECMDID_PASTE:
        return OLECMDF_SUPPORTED | EditingState(cmd);
    case OLECMDID_PAGESETUP:
        return OLECMDF_SUPPORTED | OLECMDF_ENABLED;
    case OLECMDID_SAVEAS:
    case OLECMDID_PRINT:
    case OLECMDID_PRINTPREVIEW:
    case OLECMDID_PROPERTIES:
    case OLECMDID_SELECTALL:
    case OLECMDID_ZOOM:
        return whileShown;
    default:
        return 0;
    }
}

// Gives only the ENABLED bit or 0, and the caller adds SUPPORTED. Anything but cut or copy is
// taken as paste, so it must be asked about those three alone.
int WebKitBrowser::EditingState(int cmd) const {
    if (!hasDocument_) return 0;
    WebKitEditorState* state = webkit_web_view_get_editor_state(view_.get());
    if (!state) return 0;
    bool available = cmd == OLECMDID_CUT    ? webkit_editor_state_is_cut_available(state)
                     : cmd == OLECMDID_COPY ? webkit_editor_state_is_copy_available(state)
                                            : webkit_editor_state_is_paste_available(state);
    return available ? OLECMDF_ENABLED : 0;
}

void WebKitBrowser::ExecWB(int cmd, int option, const OleVariant* in, OleVariant* out) {
    // Page setup needs no page and comes before the check. The rest do, so with no document even
    // an unknown command fails for the missing document and not as unsupported.
    if (cmd == OLECMDID_PAGESETUP) return RunPageSetup();
    RequireDocument();
    switch (cmd) {
    case OLECMDID_CUT:
    case OLECMDID_COPY:
    case OLECMDID_PASTE:
    case OLECMDID_SELECTALL:
        webkit_web_view_execute_editing_command(view_.get(), EditingCommand(cmd));
        return;
    case OLECMDID_ZOOM: return Zoom(in, out);
    case OLECMDID_SAVEAS: return SaveAs();
    case OLECMDID_PRINT:
        if (option == OLECMDEXECOPT_DONTPROMPTUSER) {
            // Prints with the last settings, null if there are none yet. The null callback makes
            // StartPrintJob show an error box on failure.
            StartPrintJob(printSettings_.get(), nullptr).Print();
            return;
        }
        return Print(Toplevel());
    case OLECMDID_PRINTPREVIEW: return PrintPreview();
    case OLECMDID_PROPERTIES: return ShowProperties();
    default: throw EOleError("command " + std::to_string(cmd) + " is not supported");
    }
}

void WebKitBrowser::RequireDocument() const {
    if (!hasDocument_) throw EOleError("no document is shown");
}

// Asked with an empty `in`, answers the size 0..4; given a size, sets it.
void WebKitBrowser::Zoom(const OleVariant* in, OleVariant* out) {
    // A missing `in` and an empty one both count as a question; without `out` the question has no
    // effect.
    if (!in || std::holds_alternative<std::monostate>(*in)) {
        // The size is worked out from the view's own zoom level, so no second copy has to be kept
        // in step.
        if (out) *out = TextZoomLevel(webkit_web_view_get_zoom_level(view_.get()));
        return;
    }
    const int* level = std::get_if<int>(in);
    // A variant holding something other than an int gives a null `level`, which is tested before
    // it is read. The highest size allowed is kTextZoomLevels - 1.
    if (!level || *level < 0 || *level >= kTextZoomLevels) throw EOleError("no such text size");
    webkit_web_view_set_zoom_level(view_.get(), TextZoomFactor(*level));
}

}  // namespace qm
