#pragma once
// The rules for text that every layer shares: showing bytes that may not be UTF-8, comparing
// names, trimming, cutting and grouping digits, and the text of paths.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Text that GTK can show: valid UTF-8 as it is, anything else with the invalid bytes replaced,
// so that a name that is not UTF-8 neither crashes a widget nor vanishes.
std::string display_text(const std::string& text);

// A file name or path as the desktop shows it: itself when it is UTF-8, else a legible rendering
// of its bytes (GLib's, so that every view agrees on it).
std::string display_file_name(const std::string& name);

// Whether two texts are equal ignoring letter case under the user's locale (Unicode case
// folding). Text that is not valid UTF-8 has no letter case we can trust and is compared byte
// for byte.
bool same_text_ignoring_case(const std::string& a, const std::string& b);

// Whether two texts are equal with the ASCII letters' case aside; every other byte compares
// exactly, so no multi-byte character is ever folded. For keys, schemes and extensions.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// `text` without the bytes up to 32 (blanks and control characters) at either end; the bytes of
// a multi-byte character are never among them.
std::string trim_control_bytes(std::string_view text);

// At most `limit` bytes of `text`, never ending inside a UTF-8 character that crosses the limit.
// Bytes that do not form UTF-8 are cut where the limit falls.
std::string cut_utf8(std::string_view text, std::size_t limit);

// "1,234,567": decimal digits in groups of three.
std::string group_thousands(std::uint64_t value);
// "12,345 バイト"
std::string format_byte_count(std::uint64_t bytes);

// The folder that holds `path`: the text before its last "/" (repeated ones included), "/" for a
// name at the root, and "." for a bare name.
std::string parent_folder(const std::string& path);

// `dir` and `name` joined by one "/".
std::string join_path(const std::string& dir, const std::string& name);

}  // namespace qm
