#pragma once
// Laying out JSON for its page: one value or key to a line, indented by its level, in time and
// space linear in the text whatever its nesting; and finding where a text stops being JSON.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// Levels deeper than this are written on one line without indent: a file nested a million deep
// would otherwise grow with the square of its depth.
constexpr std::size_t kJsonIndentLevels = 32;

// The JSON text laid out with two spaces per level; strings are kept byte for byte and a text
// that is cut off or is not JSON is laid out as far as it goes. As HTML, with spans of the
// classes "k" (keys), "s" (strings), "n" (numbers and true, false, null).
std::string pretty_json_html(std::string_view json);

// Where a text stops being JSON: its byte offset, and its line and column (from 1, the column
// in characters).
struct JsonBreak {
    std::size_t offset = 0;
    std::size_t line = 1, column = 1;
    bool at_end = false;  // the text ended inside a value
};

// The first place `json` is not JSON, if any. `whole` says the text is the whole file; the head
// of a longer one may end anywhere.
std::optional<JsonBreak> find_json_break(std::string_view json, bool whole);

// "この JSON は 3 行目、12 文字目で壊れています。…" for the bar above the page.
std::string json_break_text(const JsonBreak& broken);

}  // namespace qm
