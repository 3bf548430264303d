#include "browser/SavedPageName.h"

#include "base/GHandles.h"
#include "base/Text.h"

#include <glib.h>

namespace qm {
namespace {

// Bytes, leaving room for the extension under the usual 255-byte name limit.
constexpr std::size_t kMaxStemBytes = 200;

std::string trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t.");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

std::string saved_page_name(const std::string& title, const std::string& extension) {
    std::string stem;
    const char* end = nullptr;
    // A title the engine gives is UTF-8; anything else is cut at its first invalid byte.
    g_utf8_validate(title.data(), static_cast<gssize>(title.size()), &end);
    for (const char* p = title.data(); p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        stem += (c < 0x20 || c == 0x7F || c == '/') ? '_' : *p;
    }
    stem = trim(cut_utf8(trim(stem), kMaxStemBytes));
    if (stem.empty()) stem = "無題";
    return stem + extension;
}

namespace {

bool is_html_type(const std::string& mime) {
    return mime == "text/html" || mime == "application/xhtml+xml";
}

// The last segment of a web address's path, its escapes undone; empty when there is none.
std::string name_in_address(const std::string& address) {
    const std::string path = address.substr(0, address.find_first_of("?#"));
    const std::size_t scheme = path.find("://");
    if (scheme == std::string::npos || path.find('/', scheme + 3) == std::string::npos) return {};
    const std::string segment = path.substr(path.rfind('/') + 1);
    GCharPtr plain(g_uri_unescape_string(segment.c_str(), nullptr));
    return plain ? std::string(plain.get()) : segment;
}

}  // namespace

SaveOffer save_offer(const ShownDocument& shown, const std::string& downloads) {
    SaveOffer offer;
    const bool local = shown.location.starts_with('/');
    offer.page_forms = !shown.made_page && is_html_type(shown.mime_type);
    offer.folder = local ? parent_folder(shown.location) : downloads;
    if (offer.page_forms) {
        offer.name = saved_page_name(shown.title, ".mht");
    } else if (local) {
        GCharPtr base(g_path_get_basename(shown.location.c_str()));
        offer.name = display_file_name(base.get());
    } else {
        // A name from the web is outside input, made fit for a file name as a title is.
        offer.name = saved_page_name(display_text(name_in_address(shown.location)), "");
    }
    return offer;
}

}  // namespace qm
