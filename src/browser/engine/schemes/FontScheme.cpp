#include "browser/engine/schemes/FontScheme.h"

#include "base/GHandles.h"
#include "browser/address/AddressGrants.h"
#include "browser/address/BrowserAddress.h"
#include "browser/address/PageRequestRule.h"
#include "browser/engine/schemes/SchemeReply.h"
#include "previews/fonts/FontCollection.h"
#include "previews/fonts/FontPage.h"

#include <webkit2/webkit2.h>

#include <string>

namespace qm {
namespace {

// Larger than any font people use; a file past it is not read into memory to be served.
constexpr gsize kLargestFont = 256 * 1024 * 1024;

// The face of `index`: a lone font is served as it is, streamed, and a collection's face cut out
// of it in memory.
GInputStream* face_of(GInputStream* file, unsigned index) {
    auto buffered = GObjectRef<GInputStream>::adopt(g_buffered_input_stream_new(file));
    auto* peeked = G_BUFFERED_INPUT_STREAM(buffered.get());
    if (g_buffered_input_stream_fill(peeked, 4, nullptr, nullptr) < 0) return nullptr;
    gsize available = 0;
    const auto* head =
        static_cast<const char*>(g_buffered_input_stream_peek_buffer(peeked, &available));
    if (available < 4 || std::string_view(head, 4) != "ttcf")
        return index == 0 ? G_INPUT_STREAM(g_object_ref(buffered.get())) : nullptr;
    std::string bytes;
    char piece[64 * 1024];
    for (;;) {
        const gssize got =
            g_input_stream_read(buffered.get(), piece, sizeof piece, nullptr, nullptr);
        if (got < 0 || bytes.size() + static_cast<gsize>(got) > kLargestFont) return nullptr;
        if (got == 0) break;
        bytes.append(piece, static_cast<std::size_t>(got));
    }
    std::optional<std::string> face = collection_face(bytes, index);
    if (!face) return nullptr;
    auto* held = new std::string(std::move(*face));
    GBytes* data = g_bytes_new_with_free_func(
        held->data(), held->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
        held);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    g_bytes_unref(data);
    return stream;
}

void serve_font(WebKitURISchemeRequest* request, gpointer data) {
    auto& grants = *static_cast<AddressGrants*>(data);
    const std::string address = webkit_uri_scheme_request_get_uri(request);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const AddressGrant* grant = grants.find(address_token(address), view);
    const std::optional<unsigned> index = font_face_index(address);
    // Only the document that asked: the view still shows the font's own page.
    const gchar* shown = view ? webkit_web_view_get_uri(view) : nullptr;
    if (!grant || !index || !shown || uri_to_location(shown) != grant->path) {
        refuse_request(request);
        return;
    }
    answer_with_file(
        request, [path = grant->path] { return path; }, "application/octet-stream",
        [face = *index](GInputStream* file) { return face_of(file, face); });
}

}  // namespace

void register_font_scheme(WebKitWebContext* context, AddressGrants& grants) {
    webkit_web_context_register_uri_scheme(context, kFontScheme, serve_font, &grants, nullptr);
}

}  // namespace qm
