/*
 * Cuts one face out of a font collection held in memory and returns it as a font that stands
 * alone. The face's table directory is copied first, then each table it lists is appended and its
 * directory record pointed at the new place. Numbers are read high byte first, and the readers
 * check no bounds, so collection_face tests each range before reading it.
 */
#include "previews/fonts/FontCollection.h"

#include <cstdint>

namespace qm {
namespace {

// Each char is made unsigned first: where char is signed, a byte such as 0xff would otherwise set
// all the higher bits too.
std::uint32_t read32(std::string_view bytes, std::uint64_t at) {
    auto byte = [&](std::uint64_t i) { return static_cast<std::uint8_t>(bytes[at + i]); };
    return (std::uint32_t{byte(0)} << 24) | (std::uint32_t{byte(1)} << 16) |
           (std::uint32_t{byte(2)} << 8) | byte(3);
}

std::uint16_t read16(std::string_view bytes, std::uint64_t at) {
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[at]) << 8) |
                                      static_cast<std::uint8_t>(bytes[at + 1]));
}

void write32(std::string& out, std::uint64_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
}

}  // namespace

std::optional<std::string> collection_face(std::string_view file, unsigned index) {
    constexpr std::uint64_t kHeader = 12, kRecord = 16;
    if (file.size() < kHeader || file.substr(0, 4) != "ttcf") return std::nullopt;
    const std::uint32_t faces = read32(file, 8);
    // The face offsets follow the 12-byte header, four bytes each: index 1 needs 12 + 4 * 2 = 20
    // bytes. The sums are 64-bit, so no 32-bit value from the file can wrap them.
    if (index >= faces || kHeader + 4ull * (index + 1) > file.size()) return std::nullopt;
    const std::uint64_t face = read32(file, kHeader + 4ull * index);
    if (face + kHeader > file.size()) return std::nullopt;
    const std::uint16_t tables = read16(file, face + 4);
    const std::uint64_t directory = kHeader + kRecord * tables;
    if (face + directory > file.size()) return std::nullopt;
    std::string out(file.substr(face, directory));
    for (std::uint16_t t = 0; t < tables; ++t) {
        const std::uint64_t record = kHeader + kRecord * t;
        const std::uint64_t offset = read32(file, face + record + 8);
        const std::uint64_t length = read32(file, face + record + 12);
        // A face's tables are its own: together they are never larger than the collection.
        if (offset + length > file.size() || out.size() + length > file.size() + directory)
            return std::nullopt;
        // Offsets in a collection count from its start, so the copied one must change to where the
        // table lands in `out`.
        write32(out, record + 8, static_cast<std::uint32_t>(out.size()));
        out.append(file.substr(offset, length));
        // Keeps each table's start on a multiple of four: a size of 5 gets 3 zeros, a size of 8
        // none.
        out.append((4 - out.size() % 4) % 4, '\0');
    }
    return out;
}

}  // namespace qm
