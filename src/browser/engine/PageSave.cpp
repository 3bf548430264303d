/*
 * Saves the page in one of two ways, both asynchronous. For a web archive the engine writes the
 * file itself; for plain HTML the main resource's bytes are fetched and written here. The path and
 * the callback travel through the C call as a heap-allocated Pending, which the completion
 * callback takes back. Both ways end in finish(), which reports the result or, after a
 * cancellation, keeps silent.
 */
#include "browser/engine/PageSave.h"

#include "base/Errors.h"
#include "base/GHandles.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace qm {
namespace {

struct Pending {
    std::string path;
    std::function<void(std::exception_ptr)> done;
};

// The error a finished step reports; null when it succeeded. cancelled steps report nothing.
bool cancelled(const GErrorPtr& error) {
    return error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

std::exception_ptr to_error(const GErrorPtr& error, const std::string& path) {
    if (!error) return nullptr;
    return std::make_exception_ptr(BrowserError("cannot save " + path + ": " + error->message));
}

void finish(std::unique_ptr<Pending> pending, const GErrorPtr& error) {
    // The callback still runs after a cancellation, so `pending` is freed here although `done` is
    // not called.
    if (cancelled(error)) return;
    auto result = to_error(error, pending->path);
    guarded([&] { pending->done(result); });
}

void archive_saved(GObject* view, GAsyncResult* result, gpointer data) {
    // Owned again from here, so each way out frees it.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GErrorPtr error;
    webkit_web_view_save_to_file_finish(WEBKIT_WEB_VIEW(view), result, out_ptr(error));
    finish(std::move(pending), error);
}

void html_read(GObject* resource, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GErrorPtr error;
    gsize length = 0;
    GFreePtr<guchar> bytes(webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource),
                                                               result, &length, out_ptr(error)));
    // Null bytes leave the read's error to be reported. Otherwise `error` is still unset, as GLib
    // requires before it is passed to a second call.
    if (bytes) {
        g_file_set_contents(pending->path.c_str(), reinterpret_cast<const char*>(bytes.get()),
                            static_cast<gssize>(length), out_ptr(error));
    }
    finish(std::move(pending), error);
}

}  // namespace

void save_page(WebKitWebView* view, const std::string& path, PageSaveMode mode,
               GCancellable* cancellable, std::function<void(std::exception_ptr)> done) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    // Thrown before anything has started, so `done` is not called as well.
    if (!resource) throw BrowserError("there is no page to save");
    auto pending = std::make_unique<Pending>(Pending{path, std::move(done)});
    if (mode == PageSaveMode::Mhtml) {
        auto file = GObjectRef<GFile>::adopt(g_file_new_for_path(path.c_str()));
        // Ownership passes to the completion callback with release().
        webkit_web_view_save_to_file(view, file.get(), WEBKIT_SAVE_MODE_MHTML, cancellable,
                                     archive_saved, pending.release());
    } else {
        webkit_web_resource_get_data(resource, cancellable, html_read, pending.release());
    }
}

}  // namespace qm
