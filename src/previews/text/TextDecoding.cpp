#include "previews/text/TextDecoding.h"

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

// A code unit Japanese or Latin text is made of: ASCII and Latin-1, punctuation and symbols
// (numbered circles among them), kana, kanji and full-width forms, and the halves of pairs.
bool is_text_unit(unsigned unit) {
    return (unit >= 0x20 && unit < 0x7F) || unit == '\t' || unit == '\n' || unit == '\r' ||
           (unit >= 0xA0 && unit < 0x250) || (unit >= 0x2000 && unit < 0x2C00) ||
           (unit >= 0x3000 && unit < 0xA000) || (unit >= 0xD800 && unit < 0xE000) ||
           (unit >= 0xF900 && unit < 0xFB00) || (unit >= 0xFE30 && unit < 0xFFF0);
}

// Kana and the full stop and comma, the most common characters of Japanese prose: no text in
// another encoding has 0x30 on the same side of this many byte pairs.
bool is_kana_unit(unsigned unit) {
    return (unit >= 0x3041 && unit < 0x3100) || unit == 0x3001 || unit == 0x3002;
}

// Text in UTF-16 without a mark. Latin text: its ASCII characters (and the line ends and spaces
// of most Japanese text) have a zero byte on the same side, which text in other encodings never
// has. Japanese text with little or no ASCII: nearly every unit is a text character in one
// order, and kana are common.
std::string utf16_without_mark(std::string_view bytes) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 64 * 1024) & ~std::size_t(1);
    const std::size_t units = n / 2;
    if (units < 2) return {};
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t zeros[2] = {0, 0}, text[2] = {0, 0}, kana[2] = {0, 0};
    for (std::size_t i = 0; i < n; i += 2) {
        if (byte(i) == 0) ++zeros[0];
        if (byte(i + 1) == 0) ++zeros[1];
        const unsigned little = byte(i) | byte(i + 1) << 8, big = byte(i) << 8 | byte(i + 1);
        text[0] += is_text_unit(little);
        text[1] += is_text_unit(big);
        kana[0] += is_kana_unit(little);
        kana[1] += is_kana_unit(big);
    }
    // Zeros on one side of a tenth of the units and almost none on the other, unlike a binary
    // file or a text with a stray NUL.
    auto oneSided = [&](std::size_t side, std::size_t other) {
        return side >= 2 && side * 10 >= units && other * 50 <= side;
    };
    if (oneSided(zeros[1], zeros[0])) return "UTF-16LE";
    if (oneSided(zeros[0], zeros[1])) return "UTF-16BE";
    for (int order = 0; order < 2; ++order) {
        if (text[order] * 100 >= units * 97 && kana[order] * 10 >= units)
            return order == 0 ? "UTF-16LE" : "UTF-16BE";
    }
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

// Valid UTF-8, allowing a character cut off at the end of a head, and NUL bytes, which GLib's
// check stops at.
bool is_utf8(std::string_view bytes) {
    bytes = bytes.substr(0, whole_utf8_length(bytes));
    for (;;) {
        const std::size_t nul = bytes.find('\0');
        const std::string_view part = bytes.substr(0, nul);
        if (!g_utf8_validate(part.data(), static_cast<gssize>(part.size()), nullptr)) return false;
        if (nul == std::string_view::npos) return true;
        bytes.remove_prefix(nul + 1);
    }
}

struct IconvCloser {
    void operator()(GIConv cd) const { g_iconv_close(cd); }
};

void append_replacement(std::string& out) { out += "\xEF\xBF\xBD"; }

using Converter = std::unique_ptr<std::remove_pointer_t<GIConv>, IconvCloser>;

Converter open_converter(const std::string& from) {
    GIConv raw = g_iconv_open("UTF-8", from.c_str());
    return Converter(raw == reinterpret_cast<GIConv>(-1) ? nullptr : raw);
}

// Whether every byte belongs to `encoding`, allowing a character cut off at the end of a head.
bool fits(std::string_view bytes, const std::string& encoding) {
    Converter cd = open_converter(encoding);
    if (!cd) return false;
    char buffer[16 * 1024];
    gchar* in = const_cast<gchar*>(bytes.data());
    gsize inLeft = bytes.size();
    while (inLeft > 0) {
        gchar* outPtr = buffer;
        gsize outLeft = sizeof buffer;
        if (g_iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft) != static_cast<gsize>(-1))
            return true;
        if (errno != E2BIG) return errno == EINVAL;
    }
    return true;
}

// A NUL is shown as the symbol for one: the bytes after it are text like the rest, and a page
// handed over as a C string would end at it.
std::string with_nul_marks(std::string text) {
    if (text.find('\0') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\0') {
            out += "\xE2\x90\x80";  // U+2400 SYMBOL FOR NULL
        } else {
            out += c;
        }
    }
    return out;
}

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
    // The detector takes a NUL for a sign of binary data and guesses wildly: it is not shown them.
    std::string withoutNul(bytes);
    std::erase(withoutNul, '\0');
    uchardet_handle_data(detector.get(), withoutNul.data(), withoutNul.size());
    uchardet_data_end(detector.get());
    std::string found = uchardet_get_charset(detector.get());
    if (found.empty() || found == "ASCII") return "UTF-8";
    for (char& c : found) c = g_ascii_toupper(c);
    // Windows' EUC-JP adds the numbered circles and the NEC and IBM characters; it is taken only
    // for files that need it, since it reads a few standard characters differently (〜 as ～).
    if (found == "EUC-JP" && !fits(bytes, "EUC-JP") && fits(bytes, "EUC-JP-MS")) return "EUC-JP-MS";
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
    Converter cd = name == "UTF-8" ? nullptr : open_converter(name);
    if (!cd) return display_text(with_nul_marks(std::string(bytes)));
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
    return with_nul_marks(std::move(out));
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
