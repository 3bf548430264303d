#include "previews/markdown/MarkdownNote.h"

#include "base/Text.h"
#include "previews/HtmlSanitizer.h"
#include "previews/PageHtml.h"
#include "previews/markdown/Footnotes.h"
#include "previews/markdown/HeadingAnchors.h"

#include <md4c-html.h>

#include <algorithm>

namespace qm {
namespace {

void append_md(const MD_CHAR* text, MD_SIZE size, void* out) {
    static_cast<std::string*>(out)->append(text, size);
}

// md4c's HTML, cleaned: the note's own HTML comes through md4c as it stands.
std::string rendered_html(std::string_view markdown) {
    std::string html;
    md_html(markdown.data(), static_cast<MD_SIZE>(markdown.size()), &append_md, &html,
            MD_DIALECT_GITHUB, 0);
    // md4c writes a reference to a surrogate ("&#xD800;") as the bytes of one, which are no UTF-8.
    return sanitize_html(display_text(html));
}

// The text of cleaned HTML with its tags left out and its references read, as a heading's
// text content is.
std::string plain_text(std::string_view html) {
    std::string text;
    for (std::size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t close = html.find('>', i);
            if (close == std::string_view::npos) break;
            i = close;
            continue;
        }
        if (c != '&') {
            text += c;
            continue;
        }
        const std::size_t semi = html.find(';', i);
        const std::string_view name =
            semi == std::string_view::npos ? std::string_view() : html.substr(i + 1, semi - i - 1);
        std::string decoded;
        if (name == "amp")
            decoded = "&";
        else if (name == "lt")
            decoded = "<";
        else if (name == "gt")
            decoded = ">";
        else if (name == "quot")
            decoded = "\"";
        else if (name == "#39")
            decoded = "'";
        if (decoded.empty()) {
            text += c;
        } else {
            text += decoded;
            i = semi;
        }
    }
    return text;
}

// The code of a block from its escaped text; false when it holds markup (the note's own HTML
// inside a <pre>) or references other than the escapes md4c writes.
bool code_text(std::string_view html, std::string& code) {
    if (html.find('<') != std::string_view::npos) return false;
    for (std::size_t at = html.find('&'); at != std::string_view::npos;
         at = html.find('&', at + 1)) {
        const std::string_view rest = html.substr(at + 1);
        if (!rest.starts_with("amp;") && !rest.starts_with("lt;") && !rest.starts_with("gt;") &&
            !rest.starts_with("quot;") && !rest.starts_with("#39;"))
            return false;
    }
    code = plain_text(html);
    return true;
}

bool fits_colouring(const std::string& code, std::size_t budget) {
    if (code.size() > budget) return false;
    std::size_t line = 0;
    for (char c : code) {
        line = c == '\n' ? 0 : line + 1;
        if (line > kFencedCodeLineBytes) return false;
    }
    return true;
}

// The name of the tag at `html[at]` ("h2", "/code"), up to its first blank or ">".
std::string_view tag_name(std::string_view html, std::size_t at) {
    const std::size_t end = html.find_first_of(" >", at + 1);
    return html.substr(at + 1, end - at - 1);
}

int heading_level(std::string_view name) {
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
        return name[1] - '0';
    return 0;
}

// Walks the cleaned HTML once: every tag in it was written by the cleaner, and every "<" is a
// tag's, so the walk knows the document's structure from the tags' names alone.
class NoteWalk {
public:
    NoteWalk(MarkdownNote& note, FootnoteReferences& footnotes)
        : note_(note), footnotes_(footnotes) {}

    void walk(std::string_view html) {
        std::string& out = note_.html;
        out.reserve(html.size() + html.size() / 8);
        const bool parted = html.size() > kNotePartBytes;
        if (parted) out += kPartOpen;
        std::size_t partStart = out.size();
        for (std::size_t at = 0; at < html.size();) {
            if (html[at] != '<') {
                std::size_t end = html.find('<', at);
                if (end == std::string_view::npos) end = html.size();
                text(html.substr(at, end - at));
                at = end;
                continue;
            }
            std::size_t end = html.find('>', at);
            end = end == std::string_view::npos ? html.size() : end + 1;
            tag(html.substr(at, end - at));
            at = end;
            // A part ends after a top-level block, never inside one.
            if (parted && depth_ == 0 && !heading_level_ &&
                out.size() - partStart >= kNotePartBytes) {
                out += "</section>\n";
                out += kPartOpen;
                partStart = out.size();
            }
        }
        if (parted) out += "</section>\n";
    }

private:
    std::string& sink() { return heading_level_ ? heading_ : note_.html; }

    void text(std::string_view text) {
        if (code_ || pre_) {
            sink().append(text);
            return;
        }
        footnotes_.link(text, sink());
    }

    static constexpr const char* kPartOpen = "<section class=\"part\">";

    void tag(std::string_view tag) {
        const std::string_view name = tag_name(tag, 0);
        if (name.starts_with('/')) {
            if (depth_ > 0) --depth_;
        } else if (name != "br" && name != "hr" && name != "img" && name != "input" &&
                   name != "wbr") {
            ++depth_;
        }
        if (const int level = heading_level(name)) {
            // A heading of the note's own HTML inside another: the outer one goes as it was.
            if (heading_level_) note_.html += heading_open_ + heading_;
            heading_level_ = level;
            heading_open_ = std::string(tag);
            heading_.clear();
            return;
        }
        if (heading_level_ && name.size() == 3 && name[0] == '/' &&
            heading_level(name.substr(1)) == heading_level_) {
            end_heading(tag);
            return;
        }
        if (name == "pre")
            ++pre_;
        else if (name == "/pre" && pre_)
            --pre_;
        else if (name == "code")
            ++code_;
        else if (name == "/code" && code_) {
            --code_;
            if (block_) end_block();
        }
        // md4c marks a task list's items with a class of its own; the style sheet knows "task".
        if (tag == "<li class=\"task-list-item\">")
            sink() += "<li class=\"task\">";
        else
            sink().append(tag);
        if (name == "code" && pre_ && !heading_level_ &&
            tag.starts_with("<code class=\"language-")) {
            const std::size_t start = std::string_view("<code class=\"language-").size();
            block_ = true;
            block_language_ = std::string(tag.substr(start, tag.find('"', start) - start));
            block_begin_ = note_.html.size();
        }
    }

    void end_block() {
        block_ = false;
        std::string& out = note_.html;
        std::string code;
        if (note_.code.size() >= kFencedCodeBlocks ||
            !code_text(std::string_view(out).substr(block_begin_), code) ||
            !fits_colouring(code, budget_))
            return;
        budget_ -= code.size();
        note_.code.push_back({block_language_, std::move(code), block_begin_, out.size()});
    }

    void end_heading(std::string_view close) {
        const std::string id = anchors_.next(plain_text(heading_));
        std::string& out = note_.html;
        out.append(heading_open_, 0, heading_open_.size() - 1);
        if (!id.empty()) out += " id=\"" + escape_html(id) + "\"";
        out += ">";
        out += heading_;
        out.append(close);
        note_.outline.push_back({heading_level_, id, escape_html(plain_text(heading_))});
        heading_level_ = 0;
    }

    MarkdownNote& note_;
    FootnoteReferences& footnotes_;
    HeadingAnchors anchors_;
    int pre_ = 0, code_ = 0;
    int depth_ = 0;  // of elements open; an unclosed one of the note's own HTML ends the parts
    int heading_level_ = 0;  // of the heading being read, whose HTML waits in heading_
    std::string heading_open_, heading_;
    bool block_ = false;
    std::string block_language_;
    std::size_t block_begin_ = 0;
    std::size_t budget_ = kFencedCodeBytes;
};

}  // namespace

MarkdownNote render_markdown(std::string_view markdown) {
    MarkdownNote note;
    note.front_matter = read_front_matter(markdown);
    if (note.front_matter) markdown.remove_prefix(note.front_matter->body_start);
    std::vector<Footnote> notes;
    const std::string text = take_footnotes(markdown, notes);
    FootnoteReferences footnotes(notes);
    NoteWalk(note, footnotes).walk(rendered_html(text));
    note.html += footnotes.section([](const std::string& said) {
        // A note's own text: its references to other notes stay as written.
        return rendered_html(said);
    });
    return note;
}

std::string outline_html(const std::vector<OutlineEntry>& outline) {
    if (outline.size() <= kOutlineFrom) return {};
    int top = 6;
    for (const OutlineEntry& entry : outline) top = std::min(top, entry.level);
    std::string html = "<nav class=\"outline\"><h2>目次</h2>\n<ol>\n";
    std::size_t listed = 0;
    for (const OutlineEntry& entry : outline) {
        if (entry.level > top + kOutlineLevels - 1 || entry.id.empty()) continue;
        if (++listed > kOutlineEntries) break;
        html += "<li class=\"o" + std::to_string(entry.level - top + 1) + "\"><a href=\"#" +
                escape_html(entry.id) + "\">" + (entry.text_html.empty() ? "—" : entry.text_html) +
                "</a></li>\n";
    }
    return html + "</ol></nav>\n";
}

std::string front_matter_html(const FrontMatter& matter) {
    std::string html = "<table class=\"front-matter\">\n";
    for (const auto& [key, value] : matter.fields)
        html += "<tr><th>" + escape_html(display_text(key)) + "</th><td>" +
                escape_html(display_text(value)) + "</td></tr>\n";
    return html + "</table>\n";
}

}  // namespace qm
