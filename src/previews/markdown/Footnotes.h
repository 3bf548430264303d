#pragma once
// Footnotes as GitHub writes them: "[^label]" in the text, "[^label]: what it says" on a line of
// its own. The renderer knows none, so the definitions are taken out of the note before it runs,
// and the references it left as text become numbered links after its HTML was cleaned.

#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct Footnote {
    std::string label;     // as written between "[^" and "]"
    std::string markdown;  // what it says, its continuation lines unindented
};

// The note without its footnote definitions, which go to `notes` in the order written. Lines in
// fenced code are never definitions; a definition goes on over indented lines and lines that
// follow it directly.
std::string take_footnotes(std::string_view markdown, std::vector<Footnote>& notes);

// Links the references in the text of cleaned HTML to the notes, numbered by their first
// reference as GitHub numbers them. A reference to no note stays as written.
class FootnoteReferences {
public:
    explicit FootnoteReferences(const std::vector<Footnote>& notes);
    // Appends `text` (HTML text, no tags) to `out` with each reference made a link.
    void link(std::string_view text, std::string& out);
    // The list of the notes referred to, each rendered by `render` (Markdown to cleaned HTML)
    // with a link back to its first reference; "" when none was.
    template <class Render>
    std::string section(Render render) const {
        std::vector<std::string> rendered;
        for (std::size_t index : order_) rendered.push_back(render(notes_[index].markdown));
        return section_html(rendered);
    }

private:
    std::string section_html(const std::vector<std::string>& rendered) const;

    const std::vector<Footnote>& notes_;
    std::vector<std::string> keys_;   // each note's label as it appears in the HTML, folded
    std::vector<int> number_;         // each note's number, 0 while unreferred
    std::vector<int> references_;     // how often each note was referred to
    std::vector<std::size_t> order_;  // the notes by number
};

}  // namespace qm
