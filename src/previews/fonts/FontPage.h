#pragma once
// A font file's specimen: each face's names, outlines and the extent of its characters, and a
// Latin pangram and a Japanese sample at several sizes, drawn in that face. The page loads the
// faces from the one address the program granted it for them (a capability, never the file's
// path) and nothing else; the font is never installed.

#include "previews/fonts/FontFacts.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

struct FontInput {
    std::string path;
    std::uint64_t size = 0;
    FontFacts facts;
    // Where the faces are served, ending in "/": the face of index i is the address + "i".
    std::string faces_address;
};

std::string font_page(const FontInput& font);

// The program's address under which a font page's faces are served to it alone.
constexpr const char* kFontScheme = "quillmere-font";
std::string font_faces_address(const std::string& token);
// The face index a font address names, after its token; nothing for any other address.
std::optional<unsigned> font_face_index(const std::string& address);

}  // namespace qm
