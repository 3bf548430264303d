/*
 * Lays out hex view rows as fixed columns. hex_row() and hex_text_column() spell out the same
 * widths separately, so a change to one needs the other, and both must be given the same
 * offset_digits.
 */
#include "previews/text/HexLayout.h"

#include <algorithm>

namespace qm {

int hex_offset_digits(std::uint64_t size) {
    int digits = 8;
    // The last byte's offset decides, not the size: 4294967296 bytes still take 8 digits, one byte
    // more takes 9.
    const std::uint64_t last = size ? size - 1 : 0;
    while (digits < 16 && (last >> (4 * digits)) != 0) ++digits;
    return digits;
}

std::uint64_t hex_row_count(std::uint64_t size) { return (size + kHexRowBytes - 1) / kHexRowBytes; }

// With 8 digits this is 8 + 2 + 48 + 1 + 1 = 60.
std::size_t hex_text_column(int offset_digits) {
    // The offset, two spaces, sixteen "xx " with an extra space after the eighth, one more.
    return static_cast<std::size_t>(offset_digits) + 2 + kHexRowBytes * 3 + 1 + 1;
}

std::string hex_row(std::uint64_t offset, std::string_view bytes, int offset_digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    bytes = bytes.substr(0, kHexRowBytes);
    std::string row(static_cast<std::size_t>(offset_digits), '0');
    for (int i = offset_digits - 1; i >= 0 && offset; --i, offset >>= 4)
        row[static_cast<std::size_t>(i)] = kDigits[offset & 0xF];
    row += "  ";
    for (std::size_t i = 0; i < kHexRowBytes; ++i) {
        if (i < bytes.size()) {
            // A plain char may be negative, which would index outside kDigits.
            const auto byte = static_cast<unsigned char>(bytes[i]);
            row += kDigits[byte >> 4];
            row += kDigits[byte & 0xF];
        } else {
            row += "  ";
        }
        row += ' ';
        if (i == 7) row += ' ';
    }
    row += ' ';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        row += byte >= 0x20 && byte < 0x7F ? c : '.';
    }
    return row;
}

}  // namespace qm
