#include "browser/engine/schemes/WholeTextScheme.h"

#include "base/GHandles.h"
#include "browser/address/AddressGrants.h"
#include "browser/address/PageRequestRule.h"
#include "browser/engine/schemes/SchemeReply.h"
#include "previews/PreviewPage.h"
#include "previews/text/TextDecoding.h"

#include <gio/gunixinputstream.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace qm {
namespace {

// Hands the text to the engine at a pace it keeps up with. The engine lays text out at about
// 1 MB a second on a busy machine, and everything handed over queues in front of the next
// request: fed at once, a file chosen next would wait for all of it to be laid out. Ends when
// the text does or the engine stops reading (another page was chosen).
void feed_text(GInputStream* text, int socket) {
    constexpr std::size_t kPiece = 64 * 1024;
    constexpr auto kPause = std::chrono::milliseconds(100);
    std::vector<char> piece(kPiece);
    for (;;) {
        const gssize got = g_input_stream_read(text, piece.data(), piece.size(), nullptr, nullptr);
        if (got <= 0) break;
        gssize sent = 0;
        while (sent < got) {
            const ssize_t n = send(socket, piece.data() + sent,
                                   static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            sent += n;
        }
        if (sent < got) break;
        std::this_thread::sleep_for(kPause);
    }
    close(socket);
    g_object_unref(text);
}

// The file decoded to UTF-8, read through a socket that the feeding thread fills.
GInputStream* paced_text(GInputStream* file, const std::string& chosen) {
    const std::string encoding = converter_encoding(chosen);
    GInputStream* text = G_INPUT_STREAM(g_object_ref(file));
    auto converter = GObjectRef<GCharsetConverter>::adopt(
        g_charset_converter_new("UTF-8", encoding.c_str(), nullptr));
    if (converter) {
        // A byte outside the encoding is replaced rather than ending the text.
        g_charset_converter_set_use_fallback(converter.get(), TRUE);
        g_object_unref(text);
        text = g_converter_input_stream_new(file, G_CONVERTER(converter.get()));
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return text;
    std::thread(feed_text, text, ends[1]).detach();
    return g_unix_input_stream_new(ends[0], TRUE);
}

void serve_whole_text(WebKitURISchemeRequest* request, gpointer data) {
    auto& grants = *static_cast<AddressGrants*>(data);
    const AddressGrant* grant =
        grants.find(address_token(webkit_uri_scheme_request_get_uri(request)),
                    webkit_uri_scheme_request_get_web_view(request));
    if (!grant) {
        refuse_request(request);
        return;
    }
    answer_with_file(
        request, [path = grant->path] { return path; }, "text/plain; charset=utf-8",
        [encoding = grant->encoding](GInputStream* file) { return paced_text(file, encoding); });
}

}  // namespace

void register_whole_text_scheme(WebKitWebContext* context, AddressGrants& grants) {
    webkit_web_context_register_uri_scheme(context, kWholeTextScheme, serve_whole_text, &grants,
                                           nullptr);
}

}  // namespace qm
