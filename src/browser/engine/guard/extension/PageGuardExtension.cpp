// Loaded into the engine's web process: every request of every page passes the page request
// rule there, which is the one place that sees sub-resources, frames and fonts alike. A file of
// a local page's own folder is asked for from the program, which resolves it on real paths; the
// window tells a page when the person allows the network; the page tells the window once per
// document that it refused some of it, and tells it, as the page is made, that the guard holds.
// A compiled content filter could not follow each page's own folder without a list compiled per
// page, nor say what it refused; it is kept for the WebSockets that never pass here
// (BrowserContext.cpp).
#include "browser/address/PageRequestRule.h"
#include "browser/engine/guard/PageGuardMessages.h"

#include <webkit2/webkit-web-extension.h>

#include <string>

namespace {

// Given by the program as the web process starts.
std::string& guard_secret() {
    static std::string secret;
    return secret;
}

struct PageState {
    qm::PageDocument document;
    bool refusal_told = false;
};

// What the window allowed a document before it was there: the one address its player plays
// from, and the engine's PDF viewer. Kept apart from the page's state, which starts afresh
// with each document.
struct Allowances {
    std::string media_page_uri;
    std::string media_address;
    std::string font_page_uri;
    std::string font_address;
    std::string pdf_page_uri;
};

template <class T>
T& attached(WebKitWebPage* page, const char* key) {
    auto* value = static_cast<T*>(g_object_get_data(G_OBJECT(page), key));
    if (!value) {
        value = new T;
        g_object_set_data_full(G_OBJECT(page), key, value,
                               [](gpointer data) { delete static_cast<T*>(data); });
    }
    return *value;
}

PageState& state_of(WebKitWebPage* page) {
    auto& state = attached<PageState>(page, "qm-page-state");
    // Another document starts afresh.
    const char* uri = webkit_web_page_get_uri(page);
    const std::string shown = uri ? uri : "";
    if (state.document.uri != shown || state.document.token.empty()) {
        state = PageState{};
        state.document.uri = shown;
        state.document.token = qm::document_token(guard_secret(), shown);
    }
    const Allowances& allowed = attached<Allowances>(page, "qm-allowances");
    state.document.media_address =
        allowed.media_page_uri == shown ? allowed.media_address : std::string();
    state.document.font_address =
        allowed.font_page_uri == shown ? allowed.font_address : std::string();
    state.document.pdf_viewer = allowed.pdf_page_uri == shown;
    return state;
}

gboolean on_page_send_request(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*,
                              gpointer) {
    PageState& state = state_of(page);
    const char* asked = webkit_uri_request_get_uri(request);
    const std::string uri = asked ? asked : "";
    switch (qm::judge_page_request(state.document, uri)) {
    case qm::RequestVerdict::kAllow: return FALSE;
    case qm::RequestVerdict::kServeFromFolder:
        webkit_uri_request_set_uri(request,
                                   qm::local_resource_address(state.document.token, uri).c_str());
        return FALSE;
    case qm::RequestVerdict::kRefuseLocal: return TRUE;
    case qm::RequestVerdict::kRefuseNetwork: break;
    }
    if (!state.refusal_told) {
        state.refusal_told = true;
        webkit_web_page_send_message_to_view(
            page, webkit_user_message_new(qm::kNetworkRefusedMessage, nullptr), nullptr, nullptr,
            nullptr);
    }
    return TRUE;
}

void answer(WebKitUserMessage* message) {
    webkit_user_message_send_reply(
        message, webkit_user_message_new(webkit_user_message_get_name(message), nullptr));
}

gboolean on_page_user_message_received(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    const char* name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    auto& allowed = attached<Allowances>(page, "qm-allowances");
    if (g_strcmp0(name, qm::kPingMessage) == 0) {
        answer(message);
        return TRUE;
    }
    const bool media = g_strcmp0(name, qm::kAllowMediaMessage) == 0;
    if (media || g_strcmp0(name, qm::kAllowFontsMessage) == 0) {
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) {
            const char* page_uri = nullptr;
            const char* address = nullptr;
            g_variant_get(parameters, "(&s&s)", &page_uri, &address);
            (media ? allowed.media_page_uri : allowed.font_page_uri) = page_uri;
            (media ? allowed.media_address : allowed.font_address) = address;
        }
        answer(message);
        return TRUE;
    }
    if (g_strcmp0(name, qm::kAllowPdfViewerMessage) == 0) {
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
            const char* page_uri = nullptr;
            g_variant_get(parameters, "(&s)", &page_uri);
            allowed.pdf_page_uri = page_uri;
        }
        answer(message);
        return TRUE;
    }
    if (g_strcmp0(name, qm::kAllowNetworkMessage) != 0) return FALSE;
    state_of(page).document.network_allowed = true;
    return TRUE;
}

void on_extension_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "send-request", G_CALLBACK(on_page_send_request), nullptr);
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_user_message_received),
                     nullptr);
    // Sent before the page loads anything: the window hears it ahead of the page's first
    // response, on the same connection.
    webkit_web_page_send_message_to_view(
        page,
        webkit_user_message_new(qm::kGuardReadyMessage,
                                g_variant_new("(s)", qm::kPageGuardVersion)),
        nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, GVariant* data) {
    // Without the program's secret no local page gets a file of its folder.
    if (data && g_variant_is_of_type(data, G_VARIANT_TYPE("(ss)"))) {
        const char* secret = nullptr;
        const char* version = nullptr;
        g_variant_get(data, "(&s&s)", &secret, &version);
        if (g_strcmp0(version, qm::kPageGuardVersion) == 0) guard_secret() = secret;
    }
    g_signal_connect(extension, "page-created", G_CALLBACK(on_extension_page_created), nullptr);
}
