// Files and downloads the engine cannot show: a made page stands in for them.
#include "base/FileSystem.h"
#include "base/GHandles.h"
#include "browser/address/BrowserAddress.h"
#include "browser/engine/WebKitBrowser.h"
#include "browser/engine/guard/PageGuardMessages.h"
#include "browser/engine/guard/PagePolicy.h"
#include "previews/UnshownFilePage.h"

#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace qm {
namespace {

// A server's request to save the resource rather than show it.
bool is_attachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* disposition =
        headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    return disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

bool has_default_program(const std::string& mime) {
    if (mime.empty()) return false;
    GCharPtr type(g_content_type_from_mime_type(mime.c_str()));
    if (!type) return false;
    auto app = GObjectRef<GAppInfo>::adopt(g_app_info_get_default_for_type(type.get(), FALSE));
    return static_cast<bool>(app);
}

UnshownResource describe(WebKitURIResponse* response, const std::string& uri) {
    UnshownResource resource;
    resource.location = uri_to_location(uri);
    resource.local = resource.location != uri;
    const char* mime = webkit_uri_response_get_mime_type(response);
    resource.mime_type = mime ? mime : "";
    resource.type_description = content_type_description(resource.mime_type);
    resource.has_program = has_default_program(resource.mime_type);
    if (resource.local) {
        resource.size = regular_file_size(resource.location);
    } else {
        const char* suggested = webkit_uri_response_get_suggested_filename(response);
        resource.suggested_name = suggested ? suggested : "";
        if (guint64 length = webkit_uri_response_get_content_length(response))
            resource.size = length;
    }
    return resource;
}

// The type of what is neither a regular file nor a folder; empty for those two (or nothing).
std::string special_file_type(const std::string& path) {
    GStatBuf status;
    if (g_stat(path.c_str(), &status) != 0) return {};
    if (S_ISFIFO(status.st_mode)) return "inode/fifo";
    if (S_ISSOCK(status.st_mode)) return "inode/socket";
    if (S_ISCHR(status.st_mode)) return "inode/chardevice";
    if (S_ISBLK(status.st_mode)) return "inode/blockdevice";
    return {};
}

// Audio and video are read by the media framework inside the sandboxed web process, which
// cannot see the person's files; the formats it plays are served to it by us (PreviewKind.h).
// Any other local one would show a player that never plays: it gets our page, which names it
// and says a double-click opens it in its program.
bool is_local_media(const std::string& uri, const std::string& mime) {
    return uri.starts_with("file:") && (mime.starts_with("audio/") || mime.starts_with("video/"));
}

}  // namespace

// Opening a pipe blocks the engine's reader until someone writes, and a device may never end:
// such an item is named on the made page, and the engine never reads it.
bool WebKitBrowser::show_special_file(const std::string& uri) {
    const std::string path = uri_to_location(uri);
    if (path == uri) return false;
    std::string type = special_file_type(path);
    if (type.empty()) return false;
    UnshownResource resource;
    resource.location = path;
    resource.mime_type = type;
    resource.type_description = content_type_description(type);
    const std::string page = unshown_file_page(resource);
    start_request(std::nullopt);
    load_.expect_naming_page();
    webkit_web_view_load_alternate_html(view_.get(), page.c_str(), uri.c_str(), uri.c_str());
    return true;
}

// The engine would ignore such a response, leaving the previous page on view as if it were
// this one, or save it. The load is ignored and our page is loaded under the resource's own
// address, so the location and the finished signal still name it.
bool WebKitBrowser::on_response(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return false;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    const char* mime = webkit_uri_response_get_mime_type(response);
    const std::string uri = webkit_uri_response_get_uri(response);
    if (show_made_page(decision, uri, mime ? mime : "")) return true;
    // The engine shows this document itself, and the page policy's handler, which would prepare
    // it, is not reached once the decision is taken here.
    if (g_strcmp0(mime, "application/pdf") == 0 && !is_attachment(response) &&
        show_pdf(decision, uri)) {
        policy_->prepare_document(uri);
        return true;
    }
    if (webkit_response_policy_decision_is_mime_type_supported(decision) &&
        !is_attachment(response) && !is_local_media(uri, mime ? mime : ""))
        return false;
    const UnshownResource resource = describe(response, uri);
    const std::string page = unshown_file_page(resource);
    if (resource.local && resource.size) {
        hex_on_commit_ = uri;
        unshown_facts_ = unshown_file_facts(resource);
    }
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    load_.replace_response(LoadState::Document::naming_page);
    webkit_web_view_load_alternate_html(view_.get(), page.c_str(), uri.c_str(), uri.c_str());
    return true;
}

namespace {

struct PdfDecision {
    GObjectRef<WebKitPolicyDecision> decision;
};

void on_pdf_viewer_allowed(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PdfDecision> pending(static_cast<PdfDecision*>(data));
    auto reply = GObjectRef<WebKitUserMessage>::adopt(
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr));
    // Without the guard's word the viewer stays refused, and the PDF shows as the guard has it.
    webkit_policy_decision_use(pending->decision.get());
}

}  // namespace

// The engine's viewer loads its parts from a scheme of its own, which the guard lets through to
// this document alone, told before the document is there.
bool WebKitBrowser::show_pdf(WebKitResponsePolicyDecision* decision, const std::string& uri) {
    if (uri_to_location(uri) == uri) return false;  // a web page's PDF needs no word
    auto* pending =
        new PdfDecision{GObjectRef<WebKitPolicyDecision>::share(WEBKIT_POLICY_DECISION(decision))};
    webkit_web_view_send_message_to_page(view_.get(),
                                         webkit_user_message_new(kAllowPdfViewerMessage,
                                                                 g_variant_new("(s)", uri.c_str())),
                                         nullptr, on_pdf_viewer_allowed, pending);
    return true;
}

}  // namespace qm
