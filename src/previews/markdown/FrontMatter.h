#pragma once
// The front matter that heads many notes (static site generators, note apps): YAML between
// "---" lines, or TOML between "+++" lines. It is data about the note, shown as a small table of
// its fields, not Markdown to render.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

struct FrontMatter {
    // Each top-level field and its value as text: a list's items joined by ", ", a nested map's
    // fields as "key: value" joined the same way, a block of text with its line breaks.
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t body_start = 0;  // where the note's own text begins, past the closing line
};

// The front matter at the very start of `text`, or nothing when the text does not open with one,
// or its closing line never comes.
std::optional<FrontMatter> read_front_matter(std::string_view text);

}  // namespace qm
