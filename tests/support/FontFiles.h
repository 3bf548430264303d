#pragma once
// Font files made in a test from the system's own fonts: a collection (.ttc) of several fonts, and
// a WOFF2 file of one (its tables compressed with Brotli, none transformed). Header-only; the
// program linking it links libbrotlienc.

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qmtest {

// The installed fonts the font tests copy, skipped where one is missing.
inline const char* const kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kLatinBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline const char* const kSerifFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
inline const char* const kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
inline const char* const kCffFont = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";

inline std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace font_detail {

inline std::uint32_t get32(const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) |
           (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint8_t(b[at + 3]);
}
inline void put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (24 - 8 * i)) & 0xff);
}
inline void add32(std::string& b, std::uint32_t v) {
    b.append(4, '\0');
    put32(b, b.size() - 4, v);
}
inline void add16(std::string& b, std::uint16_t v) {
    b += char(v >> 8);
    b += char(v & 0xff);
}
inline unsigned tables_of(const std::string& font) {
    return (unsigned(std::uint8_t(font[4])) << 8) | std::uint8_t(font[5]);
}

}  // namespace font_detail

// The fonts at `paths` as one collection: each font's bytes as they are, moved behind the
// collection's header, its table offsets moved with them.
inline std::string font_collection(const std::vector<std::string>& paths) {
    using namespace font_detail;
    std::string out = "ttcf";
    add32(out, 0x00010000);
    add32(out, static_cast<std::uint32_t>(paths.size()));
    out.append(4 * paths.size(), '\0');
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string font = file_bytes(paths[i]);
        out.append((4 - out.size() % 4) % 4, '\0');
        const auto at = static_cast<std::uint32_t>(out.size());
        put32(out, 12 + 4 * i, at);
        for (unsigned t = 0; t < tables_of(font); ++t)
            put32(font, 12 + 16 * t + 8, get32(font, 12 + 16 * t + 8) + at);
        out += font;
    }
    return out;
}

// The font at `path` as WOFF2, every table kept as it is (the null transform).
inline std::string woff2_font(const std::string& path) {
    using namespace font_detail;
    const std::string font = file_bytes(path);
    struct Table {
        std::string tag;
        std::string data;
    };
    std::vector<Table> tables;
    for (unsigned t = 0; t < tables_of(font); ++t) {
        const std::size_t record = 12 + 16 * t;
        tables.push_back({font.substr(record, 4),
                          font.substr(get32(font, record + 8), get32(font, record + 12))});
    }
    // loca follows glyf, as the format asks.
    std::stable_sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) {
        auto key = [](const std::string& tag) {
            return tag == "loca" ? std::string("glyf~") : tag;
        };
        return key(a.tag) < key(b.tag);
    });
    std::string directory, stream;
    std::uint32_t sfnt_size = 12 + 16 * static_cast<std::uint32_t>(tables.size());
    for (const Table& table : tables) {
        const bool outline = table.tag == "glyf" || table.tag == "loca";
        directory +=
            char(63 | (outline ? 0xC0 : 0));  // an explicit tag; 3 is glyf's null transform
        directory += table.tag;
        std::string length;
        for (std::uint32_t v = static_cast<std::uint32_t>(table.data.size());; v >>= 7) {
            length.insert(length.begin(), char((v & 0x7f) | (length.empty() ? 0 : 0x80)));
            if (v < 0x80) break;
        }
        directory += length;
        stream += table.data;
        sfnt_size += static_cast<std::uint32_t>((table.data.size() + 3) / 4 * 4);
    }
    std::string compressed(BrotliEncoderMaxCompressedSize(stream.size()), '\0');
    std::size_t compressed_size = compressed.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_FONT, stream.size(),
                          reinterpret_cast<const std::uint8_t*>(stream.data()), &compressed_size,
                          reinterpret_cast<std::uint8_t*>(compressed.data()));
    compressed.resize(compressed_size);
    std::string out = "wOF2" + font.substr(0, 4);
    add32(out, 0);  // the length, below
    add16(out, static_cast<std::uint16_t>(tables.size()));
    add16(out, 0);
    add32(out, sfnt_size);
    add32(out, static_cast<std::uint32_t>(compressed.size()));
    add16(out, 1);
    add16(out, 0);
    out.append(20, '\0');  // no metadata, no private data
    out += directory + compressed;
    out.append((4 - out.size() % 4) % 4, '\0');
    put32(out, 8, static_cast<std::uint32_t>(out.size()));
    return out;
}

}  // namespace qmtest
