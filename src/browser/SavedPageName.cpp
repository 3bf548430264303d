#include "browser/SavedPageName.h"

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

}  // namespace qm
