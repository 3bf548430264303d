// Loaded into the engine's web process: every request of every page passes the page request
// rule there, which is the one place that sees sub-resources, frames and fonts alike. The
// window tells a page when the person allows the network; the page tells the window once per
// document that it refused some of it. A compiled content filter could not follow each page's
// own folder without a list compiled per page, nor say what it refused; it is kept for the
// WebSockets that never pass here (BrowserContext.cpp).
#include "browser/PageRequestRule.h"
#include "browser/engine/PageGuardMessages.h"

#include <webkit2/webkit-web-extension.h>

#include <string>

namespace {

struct PageState {
    std::string uri;  // the document the rest belongs to
    bool network_allowed = false;
    bool refusal_told = false;
};

// The player the window made for a local file plays from one address of its own. Kept apart from
// the page's state, since it arrives before the document it belongs to.
struct MediaAllowance {
    std::string page_uri;
    std::string address;
};

MediaAllowance& media_allowance_of(WebKitWebPage* page) {
    auto* allowance =
        static_cast<MediaAllowance*>(g_object_get_data(G_OBJECT(page), "qm-media-allowance"));
    if (!allowance) {
        allowance = new MediaAllowance;
        g_object_set_data_full(G_OBJECT(page), "qm-media-allowance", allowance,
                               [](gpointer data) { delete static_cast<MediaAllowance*>(data); });
    }
    return *allowance;
}

PageState& state_of(WebKitWebPage* page) {
    auto* state = static_cast<PageState*>(g_object_get_data(G_OBJECT(page), "qm-page-state"));
    if (!state) {
        state = new PageState;
        g_object_set_data_full(G_OBJECT(page), "qm-page-state", state,
                               [](gpointer data) { delete static_cast<PageState*>(data); });
    }
    // Another document starts afresh.
    const char* uri = webkit_web_page_get_uri(page);
    if (state->uri != (uri ? uri : "")) *state = PageState{uri ? uri : "", false, false};
    return *state;
}

gboolean on_page_send_request(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*,
                              gpointer) {
    PageState& state = state_of(page);
    const char* uri = webkit_uri_request_get_uri(request);
    const MediaAllowance& media = media_allowance_of(page);
    qm::RequestVerdict verdict =
        qm::judge_page_request(state.uri, uri ? uri : "", state.network_allowed,
                               media.page_uri == state.uri ? media.address : std::string());
    if (verdict == qm::RequestVerdict::kAllow) return FALSE;
    if (verdict == qm::RequestVerdict::kRefuseNetwork && !state.refusal_told) {
        state.refusal_told = true;
        webkit_web_page_send_message_to_view(
            page, webkit_user_message_new(qm::kNetworkRefusedMessage, nullptr), nullptr, nullptr,
            nullptr);
    }
    return TRUE;
}

gboolean on_page_user_message_received(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    const char* name = webkit_user_message_get_name(message);
    if (g_strcmp0(name, qm::kPingMessage) == 0) {
        webkit_user_message_send_reply(message, webkit_user_message_new(name, nullptr));
        return TRUE;
    }
    if (g_strcmp0(name, qm::kAllowMediaMessage) == 0) {
        GVariant* parameters = webkit_user_message_get_parameters(message);
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) {
            const char* pageUri = nullptr;
            const char* address = nullptr;
            g_variant_get(parameters, "(&s&s)", &pageUri, &address);
            media_allowance_of(page) = MediaAllowance{pageUri, address};
        }
        webkit_user_message_send_reply(message, webkit_user_message_new(name, nullptr));
        return TRUE;
    }
    if (g_strcmp0(name, qm::kAllowNetworkMessage) != 0) return FALSE;
    state_of(page).network_allowed = true;
    return TRUE;
}

void on_extension_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "send-request", G_CALLBACK(on_page_send_request), nullptr);
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_user_message_received),
                     nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(on_extension_page_created), nullptr);
}
