/*
 * Answers a page's request for a file in two stages: the token is checked at once against the
 * document on view, while the path is resolved later, in the callback that answer_with_file runs
 * on a worker thread.
 */
#include "browser/engine/schemes/LocalResourceScheme.h"

#include "browser/address/PageRequestRule.h"
#include "browser/engine/schemes/SchemeReply.h"

#include <webkit2/webkit2.h>

namespace qm {
namespace {

void serve_local_resource(WebKitURISchemeRequest* request, gpointer data) {
    const std::string& secret = *static_cast<const std::string*>(data);
    const std::optional<LocalResource> asked =
        parse_local_resource_address(webkit_uri_scheme_request_get_uri(request));
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const gchar* shown = view ? webkit_web_view_get_uri(view) : nullptr;
    const std::string document = shown ? local_file_path(shown) : std::string();
    // The empty test comes first because shown may be null, and must not reach document_token.
    if (!asked || document.empty() || asked->token != document_token(secret, shown)) {
        refuse_request(request);
        return;
    }
    answer_with_file(
        request,
        [document, path = asked->path] {
            // An empty path makes the worker open nothing, which ends in a refusal.
            return real_path_in_folder(document, path).value_or(std::string());
        },
        "");
}

}  // namespace

void register_local_resource_scheme(WebKitWebContext* context, const std::string& secret) {
    // Only the secret's address is kept, so the string must outlive the registration.
    webkit_web_context_register_uri_scheme(context, kLocalResourceScheme, serve_local_resource,
                                           const_cast<std::string*>(&secret), nullptr);
}

}  // namespace qm
