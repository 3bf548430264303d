#pragma once
// A Markdown note rendered as people write them: md4c with GitHub's extensions, the note's raw
// HTML cleaned, headings given GitHub's anchor ids and gathered into an outline, footnotes linked
// and listed, front matter taken apart, and the fenced code blocks that are to be coloured found.

#include "previews/markdown/FrontMatter.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Fenced code is coloured on the main thread (GtkSourceView), so a note's blocks are coloured up
// to these bounds, the rest shown plain: a line past kFencedCodeLineBytes makes GtkSourceView's
// walk of its tags slow, and each block costs a buffer of its own.
constexpr std::size_t kFencedCodeBytes = 64 * 1024;
constexpr std::size_t kFencedCodeLineBytes = 2000;
constexpr std::size_t kFencedCodeBlocks = 100;
// A long note is cut between its top-level blocks into parts of about this much HTML, which the
// engine lays out and draws only when they come near the view (content-visibility): laid out
// whole, a note of megabytes costs the engine several times what the same text does.
constexpr std::size_t kNotePartBytes = 8 * 1024;
// An outline lists headings down to this level, and at most this many.
constexpr int kOutlineLevels = 3;
constexpr std::size_t kOutlineEntries = 300;
// A note with more headings than this gets an outline.
constexpr std::size_t kOutlineFrom = 3;

// A fenced block whose code the main thread colours: `html[begin, end)` is its escaped text.
struct FencedCode {
    std::string language;  // as named on the fence: "js", "c++", "Python"
    std::string text;      // the code itself
    std::size_t begin = 0, end = 0;
};

struct OutlineEntry {
    int level = 1;
    std::string id;         // the heading's anchor
    std::string text_html;  // its text, escaped
};

struct MarkdownNote {
    std::optional<FrontMatter> front_matter;
    std::string html;  // the note's body, cleaned, with ids, footnote links and the footnotes
    std::vector<OutlineEntry> outline;  // every heading, in order
    std::vector<FencedCode> code;
};

MarkdownNote render_markdown(std::string_view markdown);

// The outline's HTML for the note (a list of links, headings down to kOutlineLevels), or "" for a
// note of kOutlineFrom headings or fewer.
std::string outline_html(const std::vector<OutlineEntry>& outline);
// The front matter as a table of its fields.
std::string front_matter_html(const FrontMatter& matter);

}  // namespace qm
