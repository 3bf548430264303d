/*
 * Saves the page shown in a web view, either as one MHTML archive written by the engine or as the
 * main resource's data, which is fetched first and then written here. SavePage only starts the
 * work; a callback ends it later and passes the outcome to `done` through Finish. The Pending
 * record carries the path and `done` from one to the other.
 */
#include "platform/PageSave.h"

#include "platform/Errors.h"
#include "platform/GObjectRef.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace qm {
namespace {

struct Pending {
    std::string path;
    std::function<void(std::exception_ptr)> done;
};

// The error a finished step reports; null when it succeeded. Cancelled steps report nothing.
bool Cancelled(GError* error) {
    return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// Takes over the GError and frees it, so the caller must not use it afterwards.
std::exception_ptr ToError(GError* error, const std::string& path) {
    if (!error) return nullptr;
    std::string message = "cannot save " + path + ": " + error->message;
    g_error_free(error);
    return std::make_exception_ptr(EOleError(message));
}

// A cancelled save ends without calling `done`, so a caller that cancels must not wait for it.
void Finish(std::unique_ptr<Pending> pending, GError* error) {
    if (Cancelled(error)) {
        g_error_free(error);
        return;
    }
    auto result = ToError(error, pending->path);
    // Guarded because this runs inside a callback from C code, which an exception must not cross.
    Guarded([&] { pending->done(result); });
}

void ArchiveSaved(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    webkit_web_view_save_to_file_finish(WEBKIT_WEB_VIEW(view), result, &error);
    Finish(std::move(pending), error);
}

void HtmlRead(GObject* resource, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    gsize length = 0;
    guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result,
                                                        &length, &error);
    // With data in hand, error is still null, as g_file_set_contents requires; a failed write then
    // fills it for Finish.
    if (bytes) {
        g_file_set_contents(pending->path.c_str(), reinterpret_cast<const char*>(bytes),
                            static_cast<gssize>(length), &error);
        g_free(bytes);
    }
    Finish(std::move(pending), error);
}

}  // namespace

void SavePage(WebKitWebView* view, const std::string& path, PageSaveMode mode,
              GCancellable* cancellable, std::function<void(std::exception_ptr)> done) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    // Thrown before anything has started, so in this case `done` is never called.
    if (!resource) throw EOleError("there is no page to save");
    auto pending = std::make_unique<Pending>(Pending{path, std::move(done)});
    if (mode == PageSaveMode::Mhtml) {
        auto file = GObjectRef<GFile>::Adopt(g_file_new_for_path(path.c_str()));
        webkit_web_view_save_to_file(view, file.get(), WEBKIT_SAVE_MODE_MHTML, cancellable,
                                     ArchiveSaved, pending.release());
    } else {
        // release() hands the record to the callback, which puts it back into a unique_ptr at once
        // and so frees it on every path.
        webkit_web_resource_get_data(resource, cancellable, HtmlRead, pending.release());
    }
}

}  // namespace qm
