#pragma once
// Reading text files whose encoding nobody declared: finding the encoding, turning the bytes
// into UTF-8, and cutting a file's head at the end of a line.

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

// The encoding the bytes are most likely in, as an iconv name ("UTF-8", "SHIFT_JIS", "EUC-JP",
// "ISO-2022-JP", "UTF-16LE", "UTF-16BE", "WINDOWS-1252", ...). A byte-order mark decides;
// otherwise the bytes themselves, through a statistical detector. Plain ASCII is "UTF-8"; EUC-JP
// that holds Windows' characters (①, NEC and IBM kanji) is "EUC-JP-MS".
// `bytes` may end inside a character (a file's head).
std::string detect_encoding(std::string_view bytes);

// The converter's name for `encoding`: Windows' extensions (numbered circles, NEC and IBM
// characters) are part of what Japanese files call Shift_JIS, and the strict table would turn
// them into replacement marks, so Shift_JIS is read as CP932.
std::string converter_encoding(const std::string& encoding);

// The bytes in `encoding` as UTF-8. A byte-order mark is dropped; a byte that does not belong
// to the encoding becomes U+FFFD, so a damaged file still reads; a NUL becomes U+2400 (␀). An
// unknown encoding is read as UTF-8.
std::string decode_text(std::string_view bytes, const std::string& encoding);

// How many of `bytes` (the first bytes of a longer file) to show: up to the last line end, so
// that no line is shown in part and no character is split. Without any line end, up to the last
// whole character of a UTF-8 or UTF-16 text, else all of them.
std::size_t head_length(std::string_view bytes, const std::string& encoding);

}  // namespace qm
