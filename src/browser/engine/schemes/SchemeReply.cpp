/*
 * Answers a scheme request with a file's contents without blocking the thread that received it.
 * answer_with_file puts the request and its callbacks in a FileAnswer owned by a GTask; a worker
 * chooses the path, opens the file and sets the stream, and on_opened, back in the caller's main
 * context, finishes the request. The two threads use that object in turn, so it needs no lock.
 */
#include "browser/engine/schemes/SchemeReply.h"

#include "base/GHandles.h"

#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace qm {
namespace {

struct FileAnswer {
    GObjectRef<WebKitURISchemeRequest> request;
    FileChoice choose;
    std::string mime_type;
    StreamWrap wrap;
    GObjectRef<GInputStream> stream;  // made by the worker
    // -1 tells WebKit the length is unknown; it stays so for a wrapped stream, whose size may
    // differ from the file's.
    gint64 length = -1;
};

// Opening never waits: a pipe opened without a writer, or a device, is seen for what it is.
int open_regular_file(const std::string& path, struct stat& status) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    // The open descriptor is examined, not the path, so the file checked is the file served.
    // O_NONBLOCK mattered only for opening and is cleared again.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string found_type(int fd, const std::string& path) {
    char head[4096];
    // pread leaves the file offset at 0, so the stream made later still starts at the first byte.
    const ssize_t got = pread(fd, head, sizeof head, 0);
    GCharPtr type(g_content_type_guess(path.c_str(), reinterpret_cast<const guchar*>(head),
                                       got > 0 ? static_cast<gsize>(got) : 0, nullptr));
    GCharPtr mime(type ? g_content_type_get_mime_type(type.get()) : nullptr);
    return mime ? mime.get() : "application/octet-stream";
}

void open_in_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto& answer = *static_cast<FileAnswer*>(data);
    struct stat status {};
    const std::string path = answer.choose();
    const int fd = path.empty() ? -1 : open_regular_file(path, status);
    if (fd >= 0) {
        if (answer.mime_type.empty()) answer.mime_type = found_type(fd, path);
        // TRUE gives the descriptor to the stream, which closes it.
        auto file = GObjectRef<GInputStream>::adopt(g_unix_input_stream_new(fd, TRUE));
        if (answer.wrap) {
            // A wrap that returns null leaves the stream empty, and the request is refused.
            answer.stream = GObjectRef<GInputStream>::adopt(answer.wrap(file.get()));
        } else {
            answer.stream = std::move(file);
            answer.length = status.st_size;
        }
    }
    // TRUE even when nothing was opened: on_opened judges by the stream alone.
    g_task_return_boolean(task, TRUE);
}

void on_opened(GObject*, GAsyncResult* result, gpointer) {
    auto& answer = *static_cast<FileAnswer*>(g_task_get_task_data(G_TASK(result)));
    WebKitURISchemeRequest* request = answer.request.get();
    if (!answer.stream) {
        refuse_request(request);
        return;
    }
    webkit_uri_scheme_request_finish(request, answer.stream.get(), answer.length,
                                     answer.mime_type.c_str());
}

}  // namespace

void refuse_request(WebKitURISchemeRequest* request) {
    GErrorPtr refused(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
    webkit_uri_scheme_request_finish_error(request, refused.get());
}

void answer_with_file(WebKitURISchemeRequest* request, FileChoice choose,
                      const std::string& mime_type, StreamWrap wrap) {
    auto answer = std::make_unique<FileAnswer>();
    answer->request = GObjectRef<WebKitURISchemeRequest>::share(request);
    answer->choose = std::move(choose);
    answer->mime_type = mime_type;
    answer->wrap = std::move(wrap);
    GTask* task = g_task_new(nullptr, nullptr, on_opened, nullptr);
    g_task_set_task_data(task, answer.release(),
                         [](gpointer data) { delete static_cast<FileAnswer*>(data); });
    g_task_run_in_thread(task, open_in_worker);
    // The running task holds its own reference, so the answer lives until on_opened is done.
    g_object_unref(task);
}

}  // namespace qm
