/*
 * Answers the engine's requests for files under the program's scheme. serve_local_file turns the
 * address into a path and refuses it unless allow_local_file has been given that path; then
 * on_typed finds the MIME type and on_opened hands the engine a stream of the contents. One
 * LocalFileRequest travels through both asynchronous steps, and a failure in either is reported to
 * the engine, so the request does not stay open.
 */
#include "browser/engine/LocalFileScheme.h"

#include "base/GHandles.h"
#include "browser/BrowserAddress.h"

#include <gio/gio.h>

#include <memory>
#include <set>

namespace qm {
namespace {

// Asked for from the main loop alone, as the engine calls the scheme's handler there.
std::set<std::string>& allowed_files() {
    static std::set<std::string> files;
    return files;
}

// Keeps the request and the file alive between the callbacks; each callback takes ownership of it
// as it starts.
struct LocalFileRequest {
    GObjectRef<WebKitURISchemeRequest> request;
    GObjectRef<GFile> file;
    std::string mime_type;
};

void fail(WebKitURISchemeRequest* request, const GError* error) {
    webkit_uri_scheme_request_finish_error(request, const_cast<GError*>(error));
}

void on_opened(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<LocalFileRequest> asked(static_cast<LocalFileRequest*>(data));
    GErrorPtr error;
    auto stream = GObjectRef<GFileInputStream>::adopt(
        g_file_read_finish(G_FILE(source), result, out_ptr(error)));
    if (!stream) {
        fail(asked->request.get(), error.get());
        return;
    }
    // The length is given as -1, unknown, as only the type was queried.
    webkit_uri_scheme_request_finish(asked->request.get(), G_INPUT_STREAM(stream.get()), -1,
                                     asked->mime_type.c_str());
}

// The type as the engine's own reading of a file URI finds it: from the name and the head,
// read by GIO off the main thread.
void on_typed(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<LocalFileRequest> asked(static_cast<LocalFileRequest*>(data));
    GErrorPtr error;
    auto info = GObjectRef<GFileInfo>::adopt(
        g_file_query_info_finish(G_FILE(source), result, out_ptr(error)));
    if (!info) {
        fail(asked->request.get(), error.get());
        return;
    }
    const char* type = g_file_info_get_content_type(info.get());
    GCharPtr mime(type ? g_content_type_get_mime_type(type) : nullptr);
    // A file for which GIO gives no type is served as plain bytes.
    asked->mime_type = mime ? mime.get() : "application/octet-stream";
    // Fetched before the call: release() empties `asked`, and C++ does not fix the order in which
    // arguments are evaluated.
    GFile* file = asked->file.get();
    g_file_read_async(file, G_PRIORITY_DEFAULT, nullptr, on_opened, asked.release());
}

void serve_local_file(WebKitURISchemeRequest* request, gpointer) {
    const std::string path = uri_to_location(webkit_uri_scheme_request_get_uri(request));
    if (allowed_files().count(path) == 0) {
        GErrorPtr refused(
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "not asked for"));
        fail(request, refused.get());
        return;
    }
    auto* asked = new LocalFileRequest{GObjectRef<WebKitURISchemeRequest>::share(request),
                                       GObjectRef<GFile>::adopt(g_file_new_for_path(path.c_str())),
                                       {}};
    GFile* file = asked->file.get();
    g_file_query_info_async(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE,
                            G_PRIORITY_DEFAULT, nullptr, on_typed, asked);
}

}  // namespace

void register_local_file_scheme(WebKitWebContext* context) {
    static const char* kKey = "quillmere-local-file";
    // The key set on the context marks it as done, so a second call for the same context registers
    // nothing.
    if (g_object_get_data(G_OBJECT(context), kKey)) return;
    g_object_set_data(G_OBJECT(context), kKey, GINT_TO_POINTER(1));
    webkit_web_context_register_uri_scheme(context, kLocalFileScheme, serve_local_file, nullptr,
                                           nullptr);
    webkit_security_manager_register_uri_scheme_as_local(
        webkit_web_context_get_security_manager(context), kLocalFileScheme);
}

// Compared byte for byte with what uri_to_location() returns, so another spelling of the same file
// is refused. Paths are never removed; adding one twice changes nothing.
void allow_local_file(const std::string& path) { allowed_files().insert(path); }

}  // namespace qm
