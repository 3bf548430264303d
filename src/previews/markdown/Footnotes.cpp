/*
 * Takes footnotes out of Markdown and puts them back into the HTML made from it. take_footnotes
 * goes line by line, moving definitions into `notes` and keeping the rest; it remembers an open
 * code fence and an open definition, since both change what a line means. FootnoteReferences then
 * turns references in rendered text into links, numbering notes as they are first met, and
 * section_html writes the list they lead to. Numbers carry over between calls of link, so text
 * must come in document order, and the rendered notes in the order of their numbers.
 */
#include "previews/markdown/Footnotes.h"

#include "base/GHandles.h"

#include <glib.h>

namespace qm {
namespace {

// Counts columns, not characters: a tab reaches to the next multiple of four, so a space and a tab
// make 1 + 3 = 4.
std::size_t indent_of(std::string_view line) {
    std::size_t n = 0;
    for (char c : line) {
        if (c == ' ')
            ++n;
        else if (c == '\t')
            n += 4 - n % 4;
        else
            break;
    }
    return n;
}

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The line without up to `columns` of its leading blanks.
std::string_view unindented(std::string_view line, std::size_t columns) {
    // A tab is removed whole even when it reaches past `columns`, since a view cannot hold part of
    // one.
    std::size_t at = 0, n = 0;
    while (at < line.size() && n < columns && (line[at] == ' ' || line[at] == '\t')) {
        n += line[at] == '\t' ? 4 - n % 4 : 1;
        ++at;
    }
    return line.substr(at);
}

// A code fence's character and length when the line opens or closes one, else 0.
std::size_t fence_of(std::string_view line, char& mark) {
    // Four columns or more make indented code, where the marks are only text.
    if (indent_of(line) > 3) return 0;
    line = unindented(line, 3);
    if (line.empty() || (line[0] != '`' && line[0] != '~')) return 0;
    const std::size_t n = line.find_first_not_of(line[0]);
    // npos means that the marks fill the line. Text after them is accepted here; the caller looks
    // at it when a fence is to close.
    const std::size_t length = n == std::string_view::npos ? line.size() : n;
    if (length < 3) return 0;
    mark = line[0];
    return length;
}

// A line that starts a block of its own rather than going on with a paragraph: a heading, a
// quotation, a list item.
bool starts_block(std::string_view line) {
    line = unindented(line, 3);
    if (line.empty()) return false;
    if (line[0] == '#' || line[0] == '>') return true;
    if ((line[0] == '-' || line[0] == '*' || line[0] == '+') && line.size() > 1 && line[1] == ' ')
        return true;
    // For "12. x" `digits` is 2, with a dot and a space after it. 0 means that no digit leads the
    // line, npos that it holds nothing but digits.
    const std::size_t digits = line.find_first_not_of("0123456789");
    return digits > 0 && digits != std::string_view::npos && digits + 1 < line.size() &&
           (line[digits] == '.' || line[digits] == ')') && line[digits + 1] == ' ';
}

// The label when the line starts a definition ("[^label]: ..."), with where its text begins.
bool definition_of(std::string_view line, std::string& label, std::size_t& textStart) {
    if (indent_of(line) > 3) return false;
    const std::size_t open = line.find_first_not_of(' ');
    if (open == std::string_view::npos || line.substr(open, 2) != "[^") return false;
    // For "[^a]: x" `close` is 3, the label is "a" and textStart is 5, so the text keeps its
    // leading space. An empty label is refused.
    const std::size_t close = line.find(']', open + 2);
    if (close == std::string_view::npos || close == open + 2 || close + 1 >= line.size() ||
        line[close + 1] != ':')
        return false;
    // Set before the last test, so `label` has a meaning only when true is returned.
    label = std::string(line.substr(open + 2, close - open - 2));
    if (label.find_first_of(" \t[") != std::string::npos) return false;
    textStart = close + 2;
    return true;
}

// Lets labels that differ only in case match; keys and references must both pass through here.
std::string folded(std::string_view label) {
    GCharPtr lowered(g_utf8_casefold(label.data(), static_cast<gssize>(label.size())));
    return lowered.get();
}

}  // namespace

std::string take_footnotes(std::string_view markdown, std::vector<Footnote>& notes) {
    std::string kept;
    kept.reserve(markdown.size());
    char fenceMark = 0;
    std::size_t fence = 0;  // the open fence's length, 0 outside one
    Footnote* open = nullptr;
    bool afterBlank = false;
    for (std::size_t at = 0; at < markdown.size();) {
        std::size_t end = markdown.find('\n', at);
        // The line keeps its newline, so kept text is copied byte for byte; `content` is the line
        // without it, for the tests.
        end = end == std::string_view::npos ? markdown.size() : end + 1;
        const std::string_view line = markdown.substr(at, end - at);
        at = end;
        std::string_view content = line;
        while (!content.empty() && (content.back() == '\n' || content.back() == '\r'))
            content.remove_suffix(1);
        // Nothing inside a fence is a definition. It closes on the same mark, at least as long,
        // with only blanks after it: four backticks end a fence of three, three followed by "cpp"
        // do not. An open fence is at least 3 long, so a line for which fence_of gives 0 never
        // closes it.
        if (fence) {
            char mark = 0;
            const std::size_t length = fence_of(content, mark);
            if (length >= fence && mark == fenceMark &&
                blank(unindented(content, 3).substr(length)))
                fence = 0;
            kept += line;
            continue;
        }
        if (open) {
            // A blank line does not end the note, as an indented paragraph of it may follow. It
            // does end the paragraph, so an unindented line no longer goes on with it.
            if (blank(content)) {
                afterBlank = true;
                open->markdown += "\n";
                continue;
            }
            std::string label;
            std::size_t textStart = 0;
            char mark = 0;
            // Four columns of indent always continue the note. A line with less continues it only
            // with no blank line between, and only if it does not start something of its own.
            if (indent_of(content) >= 4 ||
                (!afterBlank && !definition_of(content, label, textStart) &&
                 !fence_of(content, mark) && !starts_block(content))) {
                open->markdown += std::string(unindented(content, 4)) + "\n";
                afterBlank = false;
                continue;
            }
            // There is no `continue` here: the line that ended the note is still to be handled and
            // may itself be a definition or open a fence.
            open = nullptr;
        }
        std::string label;
        std::size_t textStart = 0;
        if (definition_of(content, label, textStart)) {
            notes.push_back({label, std::string(content.substr(textStart)) + "\n"});
            // push_back may move the notes in memory, so the pointer is taken after it; it is
            // dropped before the next note is added.
            open = &notes.back();
            afterBlank = false;
            continue;
        }
        char mark = 0;
        if (const std::size_t length = fence_of(content, mark)) {
            fence = length;
            fenceMark = mark;
        }
        kept += line;
    }
    // The blank lines a definition swallowed at its end belong to the note around it.
    for (Footnote& note : notes) {
        // One newline is left at the end: text followed by three keeps the first.
        while (note.markdown.size() > 1 && note.markdown.ends_with("\n\n"))
            note.markdown.pop_back();
    }
    return kept;
}

// number_, references_ and keys_ run parallel to the notes. Number 0 means that the note has not
// been referenced yet.
FootnoteReferences::FootnoteReferences(const std::vector<Footnote>& notes)
    : notes_(notes), number_(notes.size(), 0), references_(notes.size(), 0) {
    // The label as md4c writes text: with "&", "<", ">" and '"' escaped.
    for (const Footnote& note : notes) {
        std::string key;
        for (char c : note.label) {
            switch (c) {
            case '&': key += "&amp;"; break;
            case '<': key += "&lt;"; break;
            case '>': key += "&gt;"; break;
            case '"': key += "&quot;"; break;
            default: key += c;
            }
        }
        // Folded after escaping, because link folds text that is already escaped.
        keys_.push_back(folded(key));
    }
}

void FootnoteReferences::link(std::string_view text, std::string& out) {
    // `from` is where the text not yet written begins, so a bracket that matches no note is copied
    // unchanged with what surrounds it.
    std::size_t from = 0;
    for (std::size_t at = text.find("[^"); at != std::string_view::npos;
         at = text.find("[^", at + 2)) {
        const std::size_t close = text.find(']', at + 2);
        if (close == std::string_view::npos) break;
        const std::string key = folded(text.substr(at + 2, close - at - 2));
        std::size_t index = 0;
        // The first definition of a label is the one used, as for links.
        while (index < keys_.size() && keys_[index] != key) ++index;
        // The search moves on by two only, so in "[^x [^a]" the inner reference is still found.
        if (index == keys_.size()) continue;
        // order_ holds a note's index at place number - 1: if the third note is referenced first,
        // it gets number 1 and order_ begins with 2.
        if (number_[index] == 0) {
            order_.push_back(index);
            number_[index] = static_cast<int>(order_.size());
        }
        const std::string number = std::to_string(number_[index]);
        // The count before this reference, which keeps ids unique: "fnref-1" for the first,
        // "fnref-1-2" for the second.
        const int seen = references_[index]++;
        out.append(text.substr(from, at - from));
        out += "<sup class=\"fn\"><a href=\"#fn-" + number + "\" id=\"fnref-" + number +
               (seen ? "-" + std::to_string(seen + 1) : "") + "\">" + number + "</a></sup>";
        from = close + 1;
        // The loop adds 2, so the next search begins at close + 1. In "See [^a]." `close` is 7,
        // `at` becomes 6 and the search goes on at 8, the full stop.
        at = close - 1;
    }
    out.append(text.substr(from));
}

std::string FootnoteReferences::section_html(const std::vector<std::string>& rendered) const {
    if (rendered.empty()) return {};
    std::string html = "<section class=\"footnotes\"><h2 class=\"fn-title\">脚注</h2>\n<ol>\n";
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        // Leads to the first reference, the one whose id has no suffix.
        const std::string back =
            " <a href=\"#fnref-" + number + "\" class=\"fn-back\" title=\"本文へ戻る\">↩</a>";
        std::string body = rendered[i];
        // The way back ends the note's last paragraph, as GitHub places it.
        const std::size_t last = body.rfind("</p>");
        // The 4 is the length of the closing tag. When more than spaces and newlines follow it, as
        // with a list at the end, the link goes after the whole body instead.
        if (last != std::string::npos &&
            body.find_first_not_of(" \n", last + 4) == std::string::npos)
            body.insert(last, back);
        else
            body += back;
        html += "<li id=\"fn-" + number + "\">" + body + "</li>\n";
    }
    return html + "</ol>\n</section>\n";
}

}  // namespace qm
