// The page of a JSON file: names and strings are shown as text, and laying it out only adds and
// removes blanks: every other character of the file is there, in its order. A text that breaks
// is said to, above it; the page's size stays linear in the text, however deep it nests.
#include "previews/PreviewPage.h"
#include "previews/text/JsonLayout.h"

#include "PageInput.h"

namespace {

std::string without_blanks(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qmfuzz;
    const qm::FileHead head = file_head_of(data, size);
    const std::string page = qm::json_page(head);
    PageShell shell;
    const std::vector<Tag> tags = check_page(page, head, shell);
    require_only(tags, shell_tags_and({"pre", "span", "p"}), shell_attributes_and({}), page);
    const std::size_t pre = find_tag(tags, shell.body_begin, "pre");
    const bool broken = qm::find_json_break(head.text, head.whole()).has_value();
    // The bar, then the notice of a break, and nothing else, stand above the text.
    bool said = false;
    for (std::size_t i = shell.body_begin; i < pre; ++i) said = said || tags[i].name == "p";
    require(broken == said, "a break not said, or one said of valid JSON", page);
    const std::size_t end = find_tag(tags, pre + 1, "pre", true);
    require(end + 1 == shell.body_end, "a JSON page holding more than its text", page);
    for (std::size_t i = pre + 1; i < end; i += 2) {
        const Tag& span = tags[i];
        require(span.name == "span" && !span.closing && tags[i + 1].name == "span" &&
                    tags[i + 1].closing,
                "spans that are not one level", page.substr(span.begin, 200));
        const auto kind = span.attributes.find("class");
        require(kind != span.attributes.end() &&
                    (kind->second == "k" || kind->second == "s" || kind->second == "n" ||
                     (broken && kind->second == "x")),
                "a span of another class", page.substr(span.begin, 200));
    }
    require(without_blanks(text_between(page, tags[pre], tags[end])) == without_blanks(head.text),
            "characters of the file lost or added", head.text);
    const std::string html = qm::pretty_json_html(head.text);
    require(html.size() <= 64 * head.text.size() + 64, "a layout that grows faster than the text",
            head.text.substr(0, 200));
    return 0;
}
