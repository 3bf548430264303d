/*
 * Converts web addresses between the form shown to a person and the form sent to the engine.
 * shown_address decodes escapes character by character and keeps any it cannot show faithfully;
 * sent_address encodes raw non-ASCII bytes again. Neither touches ASCII, so an escape left in the
 * shown text is not escaped twice when it is sent.
 */
#include "browser/address/ShownAddress.h"

#include <glib.h>

#include <string>

namespace qm {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte an escape at `at` stands for, or -1.
int escaped_byte(const std::string& text, std::size_t at) {
    // Also covers positions past the end, which shown_address asks for when a sequence is cut
    // short.
    if (at + 2 >= text.size()) return -1;
    if (text[at] != '%') return -1;
    const int high = hex_value(text[at + 1]), low = hex_value(text[at + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Characters that, shown, would hide or disguise what the address is.
bool stays_escaped(gunichar c) {
    if (c < 0xA0) return true;  // C1 controls
    switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:  // bidirectional controls, zero-width joiners, soft hyphen
    case G_UNICODE_SPACE_SEPARATOR:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE: return true;
    default: break;
    }
    // Blank-looking letters (Hangul fillers) and the replacement character.
    return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0xFFFD || c == 0x034F;
}

bool is_web_address(const std::string& text) {
    for (const char* scheme : {"http://", "https://", "ftp://"})
        if (g_ascii_strncasecmp(text.c_str(), scheme, std::char_traits<char>::length(scheme)) == 0)
            return true;
    return false;
}

}  // namespace

std::string shown_address(const std::string& uri) {
    std::string shown;
    shown.reserve(uri.size());
    std::size_t at = 0;
    while (at < uri.size()) {
        const int first = escaped_byte(uri, at);
        // The -1 for "no escape here" is below 0x80 too, so plain characters, broken escapes and
        // escaped ASCII all take this path. For "%20" only the "%" is copied now; "2" and "0"
        // follow as plain characters.
        if (first < 0x80) {
            shown += uri[at++];
            continue;
        }
        // The run of escapes that makes one UTF-8 character.
        const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        std::string bytes;
        for (int i = 0; i < length; ++i) {
            const int byte = escaped_byte(uri, at + 3 * static_cast<std::size_t>(i));
            // Stopping early leaves `bytes` shorter than `length`, which fails the test below.
            if (byte < 0x80) break;
            bytes += static_cast<char>(byte);
        }
        const char* end = nullptr;
        // "%E6%97%A5" starts with 0xE6, so length is 3; the three bytes are valid and become one
        // character, and `at` moves on by 9. A lone continuation byte has length 1 and fails
        // validation.
        if (static_cast<int>(bytes.size()) == length &&
            g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), &end) &&
            !stays_escaped(g_utf8_get_char(bytes.data()))) {
            shown += bytes;
            at += 3 * static_cast<std::size_t>(length);
        } else {
            // Only one escape is passed over, since the next may begin a valid character: in
            // "%E6%E6%97%A5" the first stays escaped and the other three are decoded.
            shown.append(uri, at, 3);
            at += 3;
        }
    }
    return shown;
}

std::string sent_address(const std::string& text) {
    if (!is_web_address(text)) return text;
    const std::size_t hostStart = text.find("://") + 3;
    std::size_t hostEnd = text.find_first_of("/?#", hostStart);
    // Nothing follows the host, so there is nothing to encode.
    if (hostEnd == std::string::npos) return text;
    static const char kHex[] = "0123456789ABCDEF";
    std::string sent = text.substr(0, hostEnd);
    for (std::size_t i = hostEnd; i < text.size(); ++i) {
        // Plain char may be signed; without the cast a byte such as 0xE6 could be negative, pass
        // as ASCII and go out raw. As unsigned it gives 14 and 6, "%E6".
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            sent += text[i];
        } else {
            sent += '%';
            sent += kHex[byte >> 4];
            sent += kHex[byte & 15];
        }
    }
    return sent;
}

}  // namespace qm
