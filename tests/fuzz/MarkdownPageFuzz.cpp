// The page of a Markdown file. Markdown's own syntax makes only the elements a renderer makes,
// with their plain attributes: the file's text never turns into a script, an event attribute or
// any other tag. Raw HTML ('<' in the text) passes through as the author wrote it and is judged
// by its own rule, so there only the page's head, title and encoding are checked.
#include "browser/PreviewPage.h"

#include "PageInput.h"

namespace {

const std::set<std::string> kRendered = qmfuzz::shell_tags_and(
    {"article", "p",   "h1",    "h2",    "h3",    "h4",  "h5",   "h6", "blockquote", "ul",
     "ol",      "li",  "input", "hr",    "br",    "pre", "code", "em", "strong",     "del",
     "a",       "img", "table", "thead", "tbody", "tr",  "th",   "td"});
const std::set<std::string> kRenderedAttributes = qmfuzz::shell_attributes_and(
    {"href", "src", "alt", "title", "class", "align", "start", "type", "disabled", "checked"});

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qmfuzz;
    const qm::FileHead head = file_head_of(data, size);
    const std::string page = qm::markdown_page(head);
    require(is_utf8(page), "a page that is not valid UTF-8", page);
    PageShell shell;
    if (head.text.find('<') != std::string::npos) {
        const std::size_t article = page.find("<article>\n");
        require(article != std::string::npos, "a Markdown page without its article", page);
        check_page(page.substr(0, article) + "</body></html>\n", head, shell);
        return 0;
    }
    const std::vector<Tag> tags = check_page(page, head, shell);
    require_only(tags, kRendered, kRenderedAttributes, page);
    return 0;
}
