#pragma once
// What a font file holds, read by FreeType and fontconfig as the system would read it, without
// installing it: each face's names, its outlines and the characters it draws, counted by script.
// Reads the disk: call it off the main thread.

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct ScriptCount {
    const char* name;  // "ラテン文字", "かな", "漢字"...
    std::uint64_t characters = 0;
};

struct FontFace {
    std::string family;        // as the font names itself in Japanese, else its first name
    std::string other_family;  // its first name, where that is not `family`
    std::string style;
    std::string outlines;  // "TrueType", "CFF"...
    std::uint64_t glyphs = 0;
    std::vector<char32_t> characters;  // every character it draws, in order
    std::vector<ScriptCount> scripts;  // the scripts it draws characters of, in a fixed order
    bool draws(const std::string& utf8) const;  // every character of the text
};

struct FontFacts {
    std::string container;        // "TrueType", "OpenType", "TrueType Collection", "WOFF2"...
    std::vector<FontFace> faces;  // empty when the file is damaged or not a font
};

FontFacts read_font_facts(const std::string& path);

}  // namespace qm
