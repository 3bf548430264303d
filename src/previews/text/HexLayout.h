#pragma once
// The rows of the hex view: an offset, sixteen bytes in hex, and the same bytes as characters
// where they are printable ASCII, as hex dumps have long shown them.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

constexpr std::size_t kHexRowBytes = 16;

// How many hex digits the offsets of a file of `size` bytes take: 8 at least, so that every
// row of a file lines up.
int hex_offset_digits(std::uint64_t size);

// Rows of a file of `size` bytes; an empty file has none.
std::uint64_t hex_row_count(std::uint64_t size);

// One row: "00000010  48 65 6c 6c 6f 0a 00 ff  ...  Hello..." — the bytes at `offset` (at most
// sixteen), the columns of a short last row kept in place.
std::string hex_row(std::uint64_t offset, std::string_view bytes, int offset_digits);

// Where the printable characters start in a row, for drawing them apart from the hex.
std::size_t hex_text_column(int offset_digits);

}  // namespace qm
