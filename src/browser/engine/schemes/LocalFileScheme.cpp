#include "browser/engine/schemes/LocalFileScheme.h"

#include "browser/address/AddressGrants.h"
#include "browser/address/BrowserAddress.h"
#include "browser/address/PageRequestRule.h"
#include "browser/engine/schemes/SchemeReply.h"

#include <webkit2/webkit2.h>

namespace qm {
namespace {

// The file its grant names, and only under its own address: a link from it to another file
// is the person's to follow (WebKitBrowser::on_navigation_action), not the page's to load.
void serve_local_file(WebKitURISchemeRequest* request, gpointer data) {
    auto& grants = *static_cast<AddressGrants*>(data);
    const std::string address = webkit_uri_scheme_request_get_uri(request);
    const AddressGrant* grant =
        grants.find(address_token(address), webkit_uri_scheme_request_get_web_view(request));
    if (!grant || uri_to_location(address) != grant->path) {
        refuse_request(request);
        return;
    }
    answer_with_file(
        request, [path = grant->path] { return path; }, "");
}

}  // namespace

void register_local_file_scheme(WebKitWebContext* context, AddressGrants& grants) {
    webkit_web_context_register_uri_scheme(context, kLocalFileScheme, serve_local_file, &grants,
                                           nullptr);
}

}  // namespace qm
