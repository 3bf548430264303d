// Loads that fail: a made page, in the program's language, in place of the engine's.
#include "base/ErrorText.h"
#include "browser/address/BrowserAddress.h"
#include "browser/address/RestrictedPort.h"
#include "browser/engine/LoadFailure.h"
#include "browser/engine/WebKitBrowser.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace qm {

std::optional<LoadFailure> load_failure_kind(const GError* error) {
    if (!error) return LoadFailure::other;
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
        case WEBKIT_NETWORK_ERROR_CANCELLED: return std::nullopt;
        case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST: return LoadFailure::not_found;
        case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: return LoadFailure::unsupported;
        default: return LoadFailure::other;
        }
    }
    if (error->domain == WEBKIT_POLICY_ERROR &&
        error->code == WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT)
        return LoadFailure::restricted_port;
    if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR)
        return std::nullopt;
    if (error->domain == G_RESOLVER_ERROR) return LoadFailure::name_not_resolved;
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_CANCELLED: return std::nullopt;
        case G_IO_ERROR_NOT_FOUND: return LoadFailure::not_found;
        case G_IO_ERROR_PERMISSION_DENIED: return LoadFailure::access_denied;
        case G_IO_ERROR_NOT_SUPPORTED: return LoadFailure::unsupported;
        case G_IO_ERROR_CONNECTION_REFUSED: return LoadFailure::refused;
        case G_IO_ERROR_HOST_NOT_FOUND: return LoadFailure::name_not_resolved;
        case G_IO_ERROR_NETWORK_UNREACHABLE:
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_TIMED_OUT:
        case G_IO_ERROR_CONNECTION_CLOSED:
        case G_IO_ERROR_NOT_CONNECTED: return LoadFailure::no_network;
        default: return LoadFailure::other;
        }
    }
    return LoadFailure::other;
}

// Loaded as the engine loads its own error page: under the failed address, in the history
// entry the failed load already has.
bool WebKitBrowser::show_failed_load(const char* uri, const GError* error) {
    if (!uri) return false;
    std::optional<LoadFailure> kind = load_failure_kind(error);
    if (!kind) return false;
    FailedLoad load{*kind, uri_to_location(uri), error ? error->message : "", ""};
    if (error) load.cause = error_cause(error->domain, error->code);
    webkit_web_view_load_alternate_html(view_.get(), failed_load_page(load).c_str(), uri, uri);
    return true;
}

// The engine drops a load to such a port without a signal, leaving the last page or a blank
// one; ours says why, as a failed load would.
bool WebKitBrowser::show_restricted_port(const std::string& uri) {
    if (!has_restricted_port(uri)) return false;
    FailedLoad load{LoadFailure::restricted_port, uri, "", ""};
    webkit_web_view_load_alternate_html(view_.get(), failed_load_page(load).c_str(), uri.c_str(),
                                        uri.c_str());
    return true;
}

}  // namespace qm
