#include "browser/engine/guard/PagePolicy.h"

#include "base/Errors.h"
#include "browser/address/BrowserAddress.h"
#include "browser/address/PageRequestRule.h"
#include "browser/engine/PageBar.h"
#include "browser/engine/WebKitBrowser.h"
#include "browser/engine/context/BrowserContext.h"
#include "browser/engine/guard/PageGuardMessages.h"
#include "browser/engine/windows/DownloadHandler.h"
#include "browser/engine/windows/PagePrintJob.h"

#include <glibmm/main.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace qm {
namespace {

constexpr const char* kNetworkRefusedText = "このページが求めた外部の内容は読み込んでいません。";

// Local files (under our own scheme too), the page's own data and the blank page are not the
// network.
bool is_network_address(const std::string& uri) {
    for (const char* local : {"file:", "about:", "data:", "blob:", kLocalFileScheme}) {
        if (g_str_has_prefix(uri.c_str(), local)) return false;
    }
    return true;
}

bool is_attachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* disposition =
        headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    return disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

std::string dialog_text(WebKitScriptDialog* dialog) {
    const gchar* message = webkit_script_dialog_get_message(dialog);
    std::string text = message ? message : "";
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: return "ページの確認 (キャンセルとしました): " + text;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: return "ページの入力要求 (キャンセルとしました): " + text;
    default: return "ページのメッセージ: " + text;
    }
}

}  // namespace

struct PagePolicyEvents {
    static PagePolicy& of(gpointer data) { return *static_cast<PagePolicy*>(data); }

    static void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        if (event == WEBKIT_LOAD_COMMITTED) guarded([&] { of(data).on_committed(); });
    }
    static gboolean script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
        gboolean handled = TRUE;
        guarded([&] { handled = of(data).on_script_dialog(dialog); });
        return handled;
    }
    static gboolean print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
        gboolean handled = TRUE;
        guarded([&] { handled = of(data).on_print(operation); });
        return handled;
    }
    static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer data) {
        gboolean decided = FALSE;
        guarded([&] {
            if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
                decided = of(data).on_navigation(decision);
            else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
                decided = of(data).on_frame_response(decision);
        });
        return decided;
    }
    static gboolean user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
        gboolean handled = FALSE;
        guarded([&] { handled = of(data).on_user_message(message); });
        return handled;
    }
    static void responsive_changed(GObject*, GParamSpec*, gpointer data) {
        guarded([&] { of(data).on_responsive_changed(); });
    }
    static void terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                           gpointer data) {
        guarded([&] { of(data).on_terminated(reason); });
    }
    static gboolean person_input(GtkWidget*, GdkEvent*, gpointer data) {
        guarded([&] { of(data).on_person_input(); });
        return FALSE;
    }
};

PagePolicy::PagePolicy(WebKitWebView* view, PageBar& bar, Hooks hooks)
    : view_(view), bar_(bar), hooks_(std::move(hooks)) {
    auto connect = [&](gpointer instance, const char* signal, GCallback callback) {
        handlers_.emplace_back(instance, signal, callback, this);
    };
    keep_sockets_local(webkit_web_view_get_user_content_manager(view));
    hold_without_guard();
    connect(view, "load-changed", G_CALLBACK(PagePolicyEvents::load_changed));
    connect(view, "script-dialog", G_CALLBACK(PagePolicyEvents::script_dialog));
    connect(view, "print", G_CALLBACK(PagePolicyEvents::print));
    connect(view, "decide-policy", G_CALLBACK(PagePolicyEvents::decide_policy));
    connect(view, "user-message-received", G_CALLBACK(PagePolicyEvents::user_message));
    connect(view, "notify::is-web-process-responsive",
            G_CALLBACK(PagePolicyEvents::responsive_changed));
    connect(view, "web-process-terminated", G_CALLBACK(PagePolicyEvents::terminated));
    connect(view, "button-press-event", G_CALLBACK(PagePolicyEvents::person_input));
    connect(view, "key-press-event", G_CALLBACK(PagePolicyEvents::person_input));
    watch_ = Glib::signal_timeout().connect(
        [this] {
            bool keep = true;
            guarded([&] { keep = on_watch(); });
            return keep;
        },
        1000);
}

PagePolicy::~PagePolicy() = default;

namespace {

using OpenQuestion = std::optional<std::chrono::steady_clock::time_point>;

void on_ping_answered(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<OpenQuestion>> asked(
        static_cast<std::weak_ptr<OpenQuestion>*>(data));
    auto answer = GObjectRef<WebKitUserMessage>::adopt(
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr));
    if (auto open = asked->lock()) open->reset();
}

}  // namespace

// A question left open for the whole allowance means the page's script holds the process.
bool PagePolicy::on_watch() {
    auto now = std::chrono::steady_clock::now();
    if (*ping_) {
        if (now - **ping_ >= std::chrono::seconds(kUnresponsiveSeconds)) end_web_process();
        return true;
    }
    *ping_ = now;
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new(kPingMessage, nullptr),
                                         nullptr, on_ping_answered,
                                         new std::weak_ptr<OpenQuestion>(ping_));
    return true;
}

// Until the guard says it holds, and again once its web process has gone, a page that is not a
// web page loads nothing but its own data.
void PagePolicy::hold_without_guard() {
    guard_holds_ = false;
    lock_down(webkit_web_view_get_user_content_manager(view_));
}

// The guard speaks as its page is made, before the page's first response: from then on the
// pages of this view live under it.
void PagePolicy::on_guard_ready(WebKitUserMessage* message) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    const char* version = nullptr;
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")))
        g_variant_get(parameters, "(&s)", &version);
    if (g_strcmp0(version, kPageGuardVersion) != 0) {
        g_warning("a page guard of another version (%s) is not used", version ? version : "?");
        return;
    }
    if (guard_holds_ || !content_rules_hold()) return;
    guard_holds_ = true;
    lift_lock_down(webkit_web_view_get_user_content_manager(view_));
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_page_cache(settings, TRUE);
}

void PagePolicy::prepare_document(const std::string& uri) {
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    allow_connection_hints(settings, is_web_address(uri));
    if (guard_holds_) return;
    webkit_settings_set_enable_javascript(settings, is_web_address(uri));
    // A page kept for going back would come back with the script setting of the page left.
    webkit_settings_set_enable_page_cache(settings, FALSE);
}

void PagePolicy::on_committed() {
    const gchar* uri = webkit_web_view_get_uri(view_);
    std::string document = uri ? uri : "";
    // A reload keeps what the person allowed the page; another document starts afresh.
    if (document != document_ && network_allowed_) {
        network_allowed_ = false;
        keep_sockets_local(webkit_web_view_get_user_content_manager(view_));
    }
    document_ = document;
    dialogs_ = 0;
    bar_.dismiss();
    if (!guard_holds_ && !is_web_address(document) && document != "about:blank")
        bar_.show_notice(kGuardMissingText, "", nullptr);
}

// The page goes on at once: an alert is shown, a confirm and a prompt are answered "cancel",
// and a page leaving is always let go. After a few, a page's further dialogs are dropped.
bool PagePolicy::on_script_dialog(WebKitScriptDialog* dialog) {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        return true;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        break;
    default: break;
    }
    if (++dialogs_ <= kScriptDialogsShown)
        bar_.show_message(dialog_text(dialog));
    else
        last_dropped_dialog_ = std::chrono::steady_clock::now();
    return true;
}

// The first print after a load the person started is run by the program once the page's script
// has returned; the rest are dropped, and so is any asked for while a print dialog is open.
bool PagePolicy::on_print(WebKitPrintOperation* operation) {
    if (OpenPrintDialog::any() || prints_++ > 0) return true;
    if (!hooks_.print) {
        // The engine's own dialog, as it would run it, known to be open meanwhile.
        OpenPrintDialog open;
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
        webkit_print_operation_run_dialog(operation,
                                          GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
        return true;
    }
    Glib::signal_idle().connect_once([print = hooks_.print] { guarded([&] { print(); }); });
    return true;
}

// Only a load the person started (or the program for them) gives a page its print again: a page
// that reloads or moves itself keeps the count it had.
void PagePolicy::count_prints_afresh(WebKitNavigationAction* action) {
    if (webkit_navigation_action_is_user_gesture(action) ||
        (hooks_.program_request && hooks_.program_request()))
        prints_ = 0;
}

// A local page may not take its window to the network by itself: only a click of the
// person's, the program's own request, or the person's leave takes it there. A server's
// redirect is that load going on: only a load let through to the network reaches a server.
bool PagePolicy::on_navigation(WebKitPolicyDecision* decision) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    count_prints_afresh(action);
    const gchar* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!target || !is_network_address(target) || is_web_address(document_) || network_allowed_ ||
        webkit_navigation_action_is_user_gesture(action) ||
        webkit_navigation_action_is_redirect(action) ||
        (hooks_.program_request && hooks_.program_request()))
        return false;
    switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return false;
    default: break;
    }
    webkit_policy_decision_ignore(decision);
    bar_.show_notice(kNetworkRefusedText, kAllowNetworkLabel, [this] { allow_network(); });
    return true;
}

// A frame's response that the engine would save is not saved: the frame stays empty.
bool PagePolicy::on_frame_response(WebKitPolicyDecision* decision) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response)) {
        const gchar* uri =
            webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(response));
        prepare_document(uri ? uri : "");
        return false;
    }
    if (webkit_response_policy_decision_is_mime_type_supported(response) &&
        !is_attachment(webkit_response_policy_decision_get_response(response)))
        return false;
    webkit_policy_decision_ignore(decision);
    if (hooks_.status) hooks_.status(kDownloadRefusedText);
    return true;
}

bool PagePolicy::on_user_message(WebKitUserMessage* message) {
    if (g_strcmp0(webkit_user_message_get_name(message), kGuardReadyMessage) == 0) {
        on_guard_ready(message);
        return true;
    }
    if (g_strcmp0(webkit_user_message_get_name(message), kNetworkRefusedMessage) != 0) return false;
    if (!network_allowed_)
        bar_.show_notice(kNetworkRefusedText, kAllowNetworkLabel, [this] { allow_network(); });
    return true;
}

// Until another document is shown, the page may reach the network: it is loaded again with it.
void PagePolicy::allow_network() {
    network_allowed_ = true;
    let_sockets_out(webkit_web_view_get_user_content_manager(view_));
    webkit_web_view_send_message_to_page(
        view_, webkit_user_message_new(kAllowNetworkMessage, nullptr), nullptr, nullptr, nullptr);
    webkit_web_view_reload(view_);
}

bool PagePolicy::allow_popup(WebKitNavigationAction* action) {
    if (!webkit_navigation_action_is_user_gesture(action) || !popup_allowed_) return false;
    popup_allowed_ = false;
    return true;
}

void PagePolicy::on_person_input() { popup_allowed_ = true; }

void PagePolicy::on_responsive_changed() {
    if (webkit_web_view_get_is_web_process_responsive(view_)) {
        watchdog_.reset();
        return;
    }
    if (watchdog_) return;
    watchdog_ = Glib::signal_timeout().connect_seconds(
        [this] {
            guarded([&] { end_web_process(); });
            return false;
        },
        kUnresponsiveSeconds);
}

// A page that is still raising dialogs past the few shown is in a loop of them.
bool PagePolicy::raising_dialogs() const {
    return dialogs_ > kScriptDialogsShown &&
           std::chrono::steady_clock::now() - last_dropped_dialog_ < std::chrono::seconds(1);
}

bool PagePolicy::end_if_unresponsive() {
    if (webkit_web_view_get_is_web_process_responsive(view_) && !raising_dialogs()) return false;
    end_web_process();
    return true;
}

void PagePolicy::end_web_process() {
    watchdog_.reset();
    ping_->reset();
    ended_by_us_ = true;
    webkit_web_view_terminate_web_process(view_);
}

void PagePolicy::on_terminated(int reason) {
    watchdog_.reset();
    ping_->reset();
    hold_without_guard();
    StopReason stop = std::exchange(ended_by_us_, false) ? StopReason::kUnresponsive
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? StopReason::kMemory
                                                                           : StopReason::kCrashed;
    bar_.dismiss();
    if (hooks_.stopped) hooks_.stopped(stop);
}

}  // namespace qm
