// The page of a Markdown file, its raw HTML included: only the elements a rendered note keeps,
// with their plain attributes; never a script, a style, an event attribute or any other tag; an
// address only relative or of a harmless scheme.
#include "previews/PreviewPage.h"

#include "PageInput.h"

#include <glib.h>

namespace {

const std::set<std::string> kRendered = qmfuzz::shell_tags_and(
    {"article",    "a",      "abbr",  "b",       "bdo",  "blockquote", "br",    "caption", "cite",
     "code",       "dd",     "del",   "details", "dfn",  "div",        "dl",    "dt",      "em",
     "figcaption", "figure", "h1",    "h2",      "h3",   "h4",         "h5",    "h6",      "hr",
     "i",          "img",    "input", "ins",     "kbd",  "li",         "mark",  "ol",      "p",
     "pre",        "q",      "rp",    "rt",      "ruby", "s",          "samp",  "small",   "span",
     "strike",     "strong", "sub",   "summary", "sup",  "table",      "tbody", "td",      "tfoot",
     "th",         "thead",  "time",  "tr",      "tt",   "u",          "ul",    "var",     "wbr",
     "nav",        "section"});
const std::set<std::string> kRenderedAttributes = qmfuzz::shell_attributes_and(
    {"align", "title", "lang", "dir", "href", "src", "alt", "width", "height", "colspan", "rowspan",
     "valign", "start", "value", "open", "datetime", "type", "checked", "disabled",
     // the note's own: heading anchors, footnotes, outline and front matter
     "id", "class"});

// The scheme of an address as the engine reads it: blanks and control bytes around it, and tabs
// and line breaks in it, do not count.
std::string scheme_of(const std::string& address) {
    std::string text;
    for (char c : address) {
        if (c != '\t' && c != '\n' && c != '\r') text += c;
    }
    const std::size_t start = text.find_first_not_of(std::string("\0 \f\v", 4) + "\x01\x02");
    if (start == std::string::npos) return {};
    const std::size_t colon = text.find(':', start);
    if (colon == std::string::npos || text.find_first_of("/?#", start) < colon) return {};
    std::string scheme = text.substr(start, colon - start);
    // Anything else before the colon makes a relative address.
    if (scheme.empty() || !g_ascii_isalpha(scheme[0])) return {};
    for (char& c : scheme) {
        if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return {};
        c = g_ascii_tolower(c);
    }
    return scheme;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qmfuzz;
    const qm::FileHead head = file_head_of(data, size);
    const std::string page = qm::markdown_page(head);
    PageShell shell;
    const std::vector<Tag> tags = check_page(page, head, shell);
    require_only(tags, kRendered, kRenderedAttributes, page);
    for (const Tag& tag : tags) {
        for (const char* name : {"href", "src"}) {
            const auto address = tag.attributes.find(name);
            if (address == tag.attributes.end()) continue;
            const std::string scheme = scheme_of(unescape_html(address->second));
            require(scheme.empty() || scheme == "http" || scheme == "https" || scheme == "file" ||
                        (scheme == "mailto" && tag.name == "a") ||
                        (scheme == "data" && tag.name == "img") ||
                        (scheme == qm::kWholeTextScheme && tag.name == "a"),
                    "an address of a scheme that may run or steer",
                    std::string_view(page).substr(tag.begin, 200));
        }
    }
    return 0;
}
