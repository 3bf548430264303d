/*
 * Writes the shown document to disk by one of three asynchronous routes: a copy of the local file,
 * a web archive made by WebKit, or the main resource's bytes. save_page picks the route and hands
 * a heap-allocated Pending through the C callback's data pointer. The route's callback takes it
 * back, collects the error and passes both to finish, which drops a cancelled save silently and
 * otherwise reports through done.
 */
#include "browser/engine/windows/PageSave.h"

#include "base/ErrorText.h"
#include "base/Errors.h"
#include "base/GHandles.h"
#include "base/Text.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace qm {
namespace {

// Owned by a unique_ptr except while an operation is in flight, when the raw pointer in the
// callback's user data stands for the ownership.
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
    return std::make_exception_ptr(BrowserError(
        "「" + display_file_name(path) +
        "」を保存できませんでした: " + error_line(error->domain, error->code, error->message)));
}

void finish(std::unique_ptr<Pending> pending, const GErrorPtr& error) {
    if (cancelled(error)) return;
    auto result = to_error(error, pending->path);
    guarded([&] { pending->done(result); });
}

void archive_saved(GObject* view, GAsyncResult* result, gpointer data) {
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
    // Null bytes mean error is already set. With bytes in hand error is still empty, as GLib
    // requires before it is passed to a second call.
    if (bytes) {
        g_file_set_contents(pending->path.c_str(), reinterpret_cast<const char*>(bytes.get()),
                            static_cast<gssize>(length), out_ptr(error));
    }
    finish(std::move(pending), error);
}

void file_copied(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GErrorPtr error;
    g_file_copy_finish(G_FILE(source), result, out_ptr(error));
    finish(std::move(pending), error);
}

// Compares device and inode, not names, so a symbolic or hard link to the source counts as the
// same file. A target that does not exist yet fails g_stat and gives false.
bool same_file(GFile* source, const std::string& path) {
    GCharPtr sourcePath(g_file_get_path(source));
    GStatBuf a, b;
    return sourcePath && g_stat(sourcePath.get(), &a) == 0 && g_stat(path.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file shown, when it is a local one (the made page for it included).
GObjectRef<GFile> shown_local_file(WebKitWebView* view) {
    const gchar* uri = webkit_web_view_get_uri(view);
    if (!uri || !g_str_has_prefix(uri, "file:")) return {};
    return GObjectRef<GFile>::adopt(g_file_new_for_uri(uri));
}

}  // namespace

void save_page(WebKitWebView* view, const std::string& path, PageSaveMode mode,
               GCancellable* cancellable, std::function<void(std::exception_ptr)> done) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    if (!resource) throw BrowserError("there is no page to save");
    auto pending = std::make_unique<Pending>(Pending{path, std::move(done)});
    GObjectRef<GFile> source;
    // For a document that is not a local file source stays empty, and Copy ends in the last
    // branch, which writes the resource's loaded bytes.
    if (mode == PageSaveMode::Copy) source = shown_local_file(view);
    if (source) {
        auto target = GObjectRef<GFile>::adopt(g_file_new_for_path(path.c_str()));
        // Saved over itself, the file already holds what is asked; a copy would truncate it.
        if (same_file(source.get(), path)) {
            // Here done runs before save_page returns, unlike on the asynchronous routes.
            finish(std::move(pending), GErrorPtr());
            return;
        }
        // release() passes ownership to file_copied, which GIO calls after a cancel too, so the
        // Pending is freed in that case as well.
        g_file_copy_async(source.get(), target.get(), G_FILE_COPY_OVERWRITE, G_PRIORITY_DEFAULT,
                          cancellable, nullptr, nullptr, file_copied, pending.release());
    } else if (mode == PageSaveMode::Mhtml) {
        auto file = GObjectRef<GFile>::adopt(g_file_new_for_path(path.c_str()));
        webkit_web_view_save_to_file(view, file.get(), WEBKIT_SAVE_MODE_MHTML, cancellable,
                                     archive_saved, pending.release());
    } else {
        webkit_web_resource_get_data(resource, cancellable, html_read, pending.release());
    }
}

}  // namespace qm
