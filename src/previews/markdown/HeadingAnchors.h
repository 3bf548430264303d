#pragma once
// The anchor ids a note's headings get, as GitHub gives them, so that the links a note makes to
// its own headings ("[よくある質問](#よくある質問)") lead where they do on GitHub.

#include <map>
#include <string>
#include <string_view>

namespace qm {

// The slug of a heading's text: lower case, letters, marks, digits, "_" and "-" kept, each space
// a "-", everything else (punctuation, symbols, other spaces) left out. Japanese text is kept as
// it is: "はじめに、概要" gives "はじめに概要".
std::string heading_slug(std::string_view text);

// The ids of one document's headings, in order: a slug seen before gets "-1", "-2"... after it.
class HeadingAnchors {
public:
    // The id for the next heading of `text` (its text content, tags removed); "" for a heading
    // whose slug is empty the first time.
    std::string next(std::string_view text);

private:
    std::map<std::string, int> seen_;
};

}  // namespace qm
