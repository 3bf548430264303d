/*
 * Shows, compares, trims and cuts text that may hold arbitrary bytes. Functions that treat text as
 * characters check first that it is UTF-8 and have a fallback when it is not; the ASCII helpers go
 * byte by byte, and cut_utf8 reads only the bit patterns around its limit. Strings allocated by
 * GLib are held in GCharPtr and copied into a std::string before they are freed.
 */
#include "base/Text.h"

#include "base/GHandles.h"

#include <glib.h>

#include <algorithm>

namespace qm {
namespace {

bool is_utf8(std::string_view s) {
    return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr);
}

GCharPtr case_folded(const std::string& s) {
    return GCharPtr(g_utf8_casefold(s.data(), static_cast<gssize>(s.size())));
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool is_control_byte(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string display_text(const std::string& text) {
    if (is_utf8(text)) return text;
    GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    return valid.get();
}

std::string display_file_name(const std::string& name) {
    // GLib's first case without its lock and copy: a name in UTF-8 where names are UTF-8 (read
    // once, as GLib reads the environment that says so once).
    static const bool namesAreUtf8 = [] {
        const gchar** charsets = nullptr;
        return g_get_filename_charsets(&charsets) != FALSE;
    }();
    if (namesAreUtf8 && g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
        return name;
    GCharPtr shown(g_filename_display_name(name.c_str()));
    return shown ? std::string(shown.get()) : display_text(name);
}

bool same_text_ignoring_case(const std::string& a, const std::string& b) {
    // Validation with an explicit length rejects an embedded NUL, so the folded C strings below
    // stand for the whole of both texts.
    if (!is_utf8(a) || !is_utf8(b)) return a == b;
    return std::string_view(case_folded(a).get()) == case_folded(b).get();
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower_ascii(x) == lower_ascii(y);
           });
}

std::string trim_control_bytes(std::string_view text) {
    auto first = std::find_if_not(text.begin(), text.end(), is_control_byte);
    // base() turns the reverse position into the one just past the last kept byte. When every byte
    // is blank, first is the end and last the beginning, and the test below gives an empty string.
    auto last = std::find_if_not(text.rbegin(), text.rend(), is_control_byte).base();
    return first < last ? std::string(first, last) : std::string();
}

// Example: "aあ" is 61 E3 81 82. With limit 2 the byte at 2 is a continuation, so lead steps back
// to 1; the three-byte character would end at 4, past the limit, and the cut moves to 1, leaving
// "a".
std::string cut_utf8(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    auto continues = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    // The lead byte of the character that the limit falls in, at most three bytes back.
    std::size_t lead = limit;
    while (lead > 0 && limit - lead < 3 && continues(lead)) --lead;
    std::size_t cut = limit;
    if (lead < limit && (byte(lead) & 0xC0) == 0xC0) {
        std::size_t length = byte(lead) >= 0xF0 ? 4 : byte(lead) >= 0xE0 ? 3 : 2;
        if (lead + length > limit) cut = lead;
    }
    return std::string(text.substr(0, cut));
}

std::string group_thousands(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets
        // one before index 1 (six left) and one before index 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string format_byte_count(std::uint64_t bytes) { return group_thousands(bytes) + " バイト"; }

std::string parent_folder(const std::string& path) {
    GCharPtr folder(g_path_get_dirname(path.c_str()));
    return folder.get();
}

std::string join_path(const std::string& dir, const std::string& name) {
    // An empty folder leaves the name relative; adding the slash would move it to the root.
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

}  // namespace qm
