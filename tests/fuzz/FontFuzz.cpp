// Any bytes as a font file: each face's characters are counted once, in order; the specimen page
// is valid UTF-8 under the one script-free policy, with no tag or attribute but its own and every
// name as text; a collection's face, cut out, holds only the collection's own tables, each within
// the face cut out.
#include "previews/fonts/FontCollection.h"
#include "previews/fonts/FontFacts.h"
#include "previews/fonts/FontPage.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The bytes are joined most significant first, the order font files use. Each passes through
// uint8_t because a plain char may be signed, and a byte such as 0xF0 would then fill the higher
// bits with ones. Nothing checks the range here: the caller makes sure that at + 3 lies inside.
std::uint32_t read32(const std::string& bytes, std::size_t at) {
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) |
           (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]);
}

void check_face_cut_out(const std::string& input, unsigned index) {
    using namespace qmfuzz;
    const std::optional<std::string> face = qm::collection_face(input, index);
    if (!face) return;
    // The lower bound must come first, since bytes 4 and 5 of the 12-byte header are read next.
    require(face->size() >= 12 && face->size() <= 2 * input.size() + 12, "a face of odd size");
    const unsigned tables = (unsigned(std::uint8_t((*face)[4])) << 8) | std::uint8_t((*face)[5]);
    // Each directory record takes 16 bytes after the header, so three tables need 60. This keeps
    // the reads in the loop inside the face.
    require(12 + 16ull * tables <= face->size(), "a table directory past the face's end");
    for (unsigned t = 0; t < tables; ++t) {
        // A record holds its offset at byte 8 and its length at byte 12: for t = 1 they are read
        // at 36 and 40. Held in 64 bits, their sum cannot wrap round and pass the check below.
        const std::uint64_t offset = read32(*face, 12 + 16 * t + 8);
        const std::uint64_t length = read32(*face, 12 + 16 * t + 12);
        require(offset + length <= face->size(), "a table past the face's end");
        require(input.find(face->substr(offset, length)) != std::string::npos,
                "a table that is not the collection's");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qmfuzz;
    const std::string& file = scratch_path("font");
    write_scratch(file, data, size);
    qm::FontInput font;
    font.path = file;
    font.size = size;
    font.facts = qm::read_font_facts(file);
    font.faces_address = qm::font_faces_address("00ff");
    for (const qm::FontFace& face : font.facts.faces) {
        // Finding a neighbour that is equal or smaller covers both faults at once: 41, 41 fails as
        // 42, 41 does.
        require(std::adjacent_find(face.characters.begin(), face.characters.end(),
                                   [](char32_t a, char32_t b) { return a >= b; }) ==
                    face.characters.end(),
                "characters out of order or counted twice");
        std::uint64_t counted = 0;
        for (const qm::ScriptCount& script : face.scripts) counted += script.characters;
        require(counted == face.characters.size(), "characters counted in no script or in two");
    }
    const std::string page = qm::font_page(font);
    require(is_utf8(page), "a page that is not valid UTF-8", page);
    const std::vector<Tag> tags = read_tags(page);
    // Called for its checks alone; the shell it returns is not needed.
    read_page_shell(page, tags);
    require_only(tags,
                 shell_tags_and({"div", "span", "p", "section", "h1", "table", "tr", "th", "td"}),
                 shell_attributes_and({"class"}), page);
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (unsigned index : {0u, 1u, 7u}) check_face_cut_out(input, index);
    return 0;
}
