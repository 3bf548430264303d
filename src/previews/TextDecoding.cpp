#include "previews/TextDecoding.h"

#include "base/Text.h"

#include <glib.h>
#include <uchardet.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace qm {
namespace {

bool is_utf16(const std::string& encoding) { return encoding.rfind("UTF-16", 0) == 0; }

bool starts_with(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// Text in UTF-16 without a mark: its ASCII characters (all of Latin text, the line ends and spaces
// of Japanese text) have a zero byte on the same side, which text in other encodings never has.
std::string utf16_without_mark(std::string_view bytes) {
    std::size_t even = 0, odd = 0;
    const std::size_t n = std::min<std::size_t>(bytes.size(), 64 * 1024) & ~std::size_t(1);
    for (std::size_t i = 0; i < n; i += 2) {
        if (bytes[i] == 0) ++even;
        if (bytes[i + 1] == 0) ++odd;
    }
    const std::size_t units = n / 2;
    if (units < 2) return {};
    // Zeros on one side and almost none on the other, unlike a binary file.
    if (odd > 0 && even * 50 <= odd) return "UTF-16LE";
    if (even > 0 && odd * 50 <= even) return "UTF-16BE";
    return {};
}

// The length of `bytes` without a UTF-8 character cut off at its end.
std::size_t whole_utf8_length(std::string_view bytes) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t lead = bytes.size();
    while (lead > 0 && bytes.size() - lead < 4 && (byte(lead - 1) & 0xC0) == 0x80) --lead;
    if (lead == 0 || (byte(lead - 1) & 0xC0) != 0xC0) return bytes.size();
    const std::size_t length = byte(lead - 1) >= 0xF0 ? 4 : byte(lead - 1) >= 0xE0 ? 3 : 2;
    return lead - 1 + length > bytes.size() ? lead - 1 : bytes.size();
}

// Valid UTF-8, allowing a character cut off at the end of a head.
bool is_utf8(std::string_view bytes) {
    const std::size_t whole = whole_utf8_length(bytes);
    return g_utf8_validate(bytes.data(), static_cast<gssize>(whole), nullptr) &&
           bytes.find('\0') == std::string_view::npos;
}

struct IconvCloser {
    void operator()(GIConv cd) const { g_iconv_close(cd); }
};

void append_replacement(std::string& out) { out += "\xEF\xBF\xBD"; }

}  // namespace

std::string detect_encoding(std::string_view bytes) {
    if (starts_with(bytes, "\xEF\xBB\xBF")) return "UTF-8";
    if (starts_with(bytes, "\xFF\xFE")) return "UTF-16LE";
    if (starts_with(bytes, "\xFE\xFF")) return "UTF-16BE";
    std::string utf16 = utf16_without_mark(bytes);
    if (!utf16.empty()) return utf16;
    // ISO-2022-JP is 7-bit, so also valid UTF-8: its escapes into JIS X 0208 tell it apart.
    if ((bytes.find("\x1B$B") != std::string_view::npos ||
         bytes.find("\x1B$@") != std::string_view::npos) &&
        std::none_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }))
        return "ISO-2022-JP";
    if (is_utf8(bytes)) return "UTF-8";
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), &uchardet_delete);
    uchardet_handle_data(detector.get(), bytes.data(), bytes.size());
    uchardet_data_end(detector.get());
    std::string found = uchardet_get_charset(detector.get());
    if (found.empty() || found == "ASCII") return "UTF-8";
    for (char& c : found) c = g_ascii_toupper(c);
    return found;
}

std::string converter_encoding(const std::string& encoding) {
    return encoding == "SHIFT_JIS" ? "CP932" : encoding;
}

std::string decode_text(std::string_view bytes, const std::string& encoding) {
    const std::string name = converter_encoding(encoding);
    if (name == "UTF-8" && starts_with(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (name == "UTF-16LE" && starts_with(bytes, "\xFF\xFE")) bytes.remove_prefix(2);
    if (name == "UTF-16BE" && starts_with(bytes, "\xFE\xFF")) bytes.remove_prefix(2);
    if (name == "UTF-8") return display_text(std::string(bytes));
    GIConv raw = g_iconv_open("UTF-8", name.c_str());
    if (raw == reinterpret_cast<GIConv>(-1)) return display_text(std::string(bytes));
    std::unique_ptr<std::remove_pointer_t<GIConv>, IconvCloser> cd(raw);
    const std::size_t unit = is_utf16(name) ? 2 : 1;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    char buffer[16 * 1024];
    gchar* in = const_cast<gchar*>(bytes.data());
    gsize inLeft = bytes.size();
    while (inLeft > 0) {
        gchar* outPtr = buffer;
        gsize outLeft = sizeof buffer;
        gsize done = g_iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (done != static_cast<gsize>(-1)) break;
        if (errno == E2BIG) continue;
        // A byte outside the encoding, or a character cut off at the end.
        append_replacement(out);
        const gsize skip = std::min<gsize>(unit, inLeft);
        in += skip;
        inLeft -= skip;
        g_iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::size_t head_length(std::string_view bytes, const std::string& encoding) {
    if (is_utf16(encoding)) {
        const bool little = encoding != "UTF-16BE";
        std::size_t n = bytes.size() & ~std::size_t(1);
        for (std::size_t i = n; i >= 2; i -= 2) {
            const char lo = bytes[i - 2 + (little ? 0 : 1)];
            const char hi = bytes[i - 2 + (little ? 1 : 0)];
            if (lo == '\n' && hi == 0) return i;
        }
        // No line end: never split a surrogate pair.
        if (n >= 2) {
            const unsigned char hi = static_cast<unsigned char>(bytes[n - 2 + (little ? 1 : 0)]);
            if (hi >= 0xD8 && hi <= 0xDB) n -= 2;
        }
        return n;
    }
    const std::size_t end = bytes.rfind('\n');
    if (end != std::string_view::npos) return end + 1;
    if (encoding == "UTF-8") return whole_utf8_length(bytes);
    return bytes.size();
}

}  // namespace qm
