/*
 * Reads a font file into plain data: its container from the first four bytes, then the names,
 * outlines, glyph count and characters of its faces. FreeType opens a face and fontconfig
 * describes it, with FreeType's own names filling in where fontconfig gives none. The characters
 * come out in ascending order, which FontFace::draws needs for its binary search. A file that
 * FreeType cannot open yields no faces, though its container may still be set.
 */
#include "previews/fonts/FontFacts.h"

#include "base/GHandles.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <glib.h>

// fontconfig's FreeType half needs its main header first.
#include <fontconfig/fontconfig.h>

#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace qm {
namespace {

// Both ends belong to the range, as script_of compares with >= and <=.
struct ScriptRange {
    char32_t first, last;
    std::size_t script;  // index into kScripts
};

// The numbers in kRanges are places in this list, and the page shows scripts in this order. The
// catch-all must stay last, since kOther is the last place.
constexpr std::array<const char*, 7> kScripts{"ラテン文字", "ギリシャ文字", "キリル文字", "かな",
                                              "漢字",       "ハングル",     "その他"};
constexpr std::size_t kOther = kScripts.size() - 1;

// No two ranges overlap, so their order does not affect the result; where a new one overlapped,
// the earlier would win.
constexpr std::array kRanges{
    ScriptRange{U'A', U'Z', 0},       ScriptRange{U'a', U'z', 0},
    ScriptRange{0x00C0, 0x024F, 0},   ScriptRange{0x1E00, 0x1EFF, 0},
    ScriptRange{0xFF21, 0xFF3A, 0},   ScriptRange{0xFF41, 0xFF5A, 0},
    ScriptRange{0x0370, 0x03FF, 1},   ScriptRange{0x1F00, 0x1FFF, 1},
    ScriptRange{0x0400, 0x052F, 2},   ScriptRange{0x3041, 0x309F, 3},
    ScriptRange{0x30A0, 0x30FF, 3},   ScriptRange{0x31F0, 0x31FF, 3},
    ScriptRange{0xFF66, 0xFF9F, 3},   ScriptRange{0x3400, 0x4DBF, 4},
    ScriptRange{0x4E00, 0x9FFF, 4},   ScriptRange{0xF900, 0xFAFF, 4},
    ScriptRange{0x20000, 0x3FFFF, 4}, ScriptRange{0x1100, 0x11FF, 5},
    ScriptRange{0x3130, 0x318F, 5},   ScriptRange{0xAC00, 0xD7AF, 5},
};

// U+3042 lies in 0x3041 to 0x309F and gives 3, the kana; the digit 5 lies in no range and gives
// kOther, which is 6.
std::size_t script_of(char32_t c) {
    for (const ScriptRange& range : kRanges)
        if (c >= range.first && c <= range.last) return range.script;
    return kOther;
}

struct FtLibrary {
    FT_Library library = nullptr;
    FtLibrary() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~FtLibrary() {
        if (library) FT_Done_FreeType(library);
    }
};

// Must be declared after the FtLibrary it is opened with. Locals are destroyed in reverse order,
// and FT_Done_FreeType discards the library's faces too, so a later FT_Done_Face would touch freed
// memory.
struct FtFace {
    FT_Face face = nullptr;
    ~FtFace() {
        if (face) FT_Done_Face(face);
    }
};

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};

// The value of `object` named in `lang`, or failing that the first; fontconfig keeps a name and
// the language of each of its values side by side.
std::string named(FcPattern* pattern, const char* object, const char* lang_object,
                  const char* lang) {
    // Points into the pattern, as `value` does below; the string returned is a copy and outlives
    // it.
    FcChar8* first = nullptr;
    if (FcPatternGetString(pattern, object, 0, &first) != FcResultMatch) return {};
    for (int i = 0;; ++i) {
        FcChar8* value = nullptr;
        FcChar8* value_lang = nullptr;
        if (FcPatternGetString(pattern, object, i, &value) != FcResultMatch) break;
        // A value without a language is passed over, not taken as the end. The prefix test lets a
        // tag such as "ja-jp" count for "ja".
        if (FcPatternGetString(pattern, lang_object, i, &value_lang) == FcResultMatch &&
            g_str_has_prefix(reinterpret_cast<char*>(value_lang), lang))
            return reinterpret_cast<char*>(value);
    }
    return reinterpret_cast<char*>(first);
}

// Text that is already UTF-8 comes back unchanged; in other text the invalid bytes are replaced
// with U+FFFD.
std::string valid(std::string text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        GCharPtr fixed(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
        text = fixed.get();
    }
    return text;
}

void read_characters(FcCharSet* set, FontFace& face) {
    std::array<std::uint64_t, kScripts.size()> counts{};
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 base = FcCharSetFirstPage(set, map, &next); base != FC_CHARSET_DONE;
         base = FcCharSetNextPage(set, map, &next)) {
        for (int word = 0; word < FC_CHARSET_MAP_SIZE; ++word) {
            for (int bit = 0; bit < 32; ++bit) {
                if (!(map[word] & (1u << bit))) continue;
                // One map covers 256 characters from `base`, 32 to a word: with base 0x3000, word
                // 2 and bit 2 give 0x3000 + 66 = 0x3042. Pages, words and bits all rise, so the
                // list stays sorted.
                const char32_t c = base + static_cast<char32_t>(word * 32 + bit);
                face.characters.push_back(c);
                ++counts[script_of(c)];
            }
        }
    }
    for (std::size_t i = 0; i < kScripts.size(); ++i)
        if (counts[i] > 0) face.scripts.push_back({kScripts[i], counts[i]});
}

std::string container_of(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    char magic[4] = {};
    // A file that cannot be opened or is shorter than four bytes has no container name. unique_ptr
    // does not call fclose for a null file.
    if (!file || std::fread(magic, 1, 4, file.get()) != 4) return {};
    const std::string tag(magic, 4);
    if (tag == "wOF2") return "WOFF2";
    if (tag == "wOFF") return "WOFF";
    if (tag == "ttcf") return "TrueType Collection";
    if (tag == "OTTO") return "OpenType";
    // The length is given because the literal begins with a zero byte, where a plain C string
    // would end.
    if (tag == std::string("\0\1\0\0", 4) || tag == "true") return "TrueType";
    return {};
}

}  // namespace

bool FontFace::draws(const std::string& utf8) const {
    // Steps by whole characters, so the text must be valid UTF-8. Empty text, or text of spaces
    // alone, counts as drawn.
    for (const char* at = utf8.c_str(); *at; at = g_utf8_next_char(at)) {
        const char32_t c = g_utf8_get_char(at);
        if (c == U' ' || c == 0x3000) continue;  // spaces are the page's, not the font's
        if (!std::binary_search(characters.begin(), characters.end(), c)) return false;
    }
    return true;
}

FontFacts read_font_facts(const std::string& path) {
    FontFacts facts;
    facts.container = container_of(path);
    FtLibrary ft;
    if (!ft.library) return facts;
    FtFace probe;
    // Index -1 asks FreeType only to recognise the file and count its faces; they are opened one
    // at a time below.
    if (FT_New_Face(ft.library, path.c_str(), -1, &probe.face) != 0) return facts;
    const FT_Long count = probe.face->num_faces;
    // The cap of 64 bounds the work when a file claims a great many faces.
    for (FT_Long index = 0; index < count && index < 64; ++index) {
        FtFace ft_face;
        if (FT_New_Face(ft.library, path.c_str(), index, &ft_face.face) != 0) continue;
        FontFace face;
        face.glyphs = static_cast<std::uint64_t>(ft_face.face->num_glyphs);
        std::unique_ptr<FcPattern, PatternDeleter> pattern(
            FcFreeTypeQueryFace(ft_face.face, reinterpret_cast<const FcChar8*>(path.c_str()),
                                static_cast<unsigned>(index), nullptr));
        if (pattern) {
            face.family = valid(named(pattern.get(), FC_FAMILY, FC_FAMILYLANG, "ja"));
            // The English name, or the first one where none is tagged English. It is kept only if
            // it differs, so an empty other_family means there is no second name to show.
            const std::string first = valid(named(pattern.get(), FC_FAMILY, FC_FAMILYLANG, "en"));
            if (first != face.family) face.other_family = first;
            face.style = valid(named(pattern.get(), FC_STYLE, FC_STYLELANG, "ja"));
            FcChar8* outlines = nullptr;
            if (FcPatternGetString(pattern.get(), FC_FONTFORMAT, 0, &outlines) == FcResultMatch)
                face.outlines = reinterpret_cast<char*>(outlines);
            // The set belongs to the pattern: it is read while the pattern lives and must not be
            // destroyed here.
            FcCharSet* set = nullptr;
            if (FcPatternGetCharSet(pattern.get(), FC_CHARSET, 0, &set) == FcResultMatch)
                read_characters(set, face);
        }
        // Also reached when fontconfig gave no pattern at all. FreeType may leave either name
        // null, hence the tests.
        if (face.family.empty() && ft_face.face->family_name)
            face.family = valid(ft_face.face->family_name);
        if (face.style.empty() && ft_face.face->style_name)
            face.style = valid(ft_face.face->style_name);
        facts.faces.push_back(std::move(face));
    }
    return facts;
}

}  // namespace qm
