// The page of a JSON file: names and strings are shown as text, and laying it out only adds and
// removes blanks: every other character of the file is there, in its order.
#include "previews/PreviewPage.h"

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
    require_only(tags, shell_tags_and({"pre", "span"}), shell_attributes_and({}), page);
    const std::size_t pre = find_tag(tags, shell.body_begin, "pre");
    const std::size_t end = find_tag(tags, pre + 1, "pre", true);
    require(end + 1 == shell.body_end, "a JSON page holding more than its text", page);
    for (std::size_t i = pre + 1; i < end; i += 2) {
        const Tag& span = tags[i];
        require(span.name == "span" && !span.closing && tags[i + 1].name == "span" &&
                    tags[i + 1].closing,
                "spans that are not one level", page.substr(span.begin, 200));
        const auto kind = span.attributes.find("class");
        require(kind != span.attributes.end() &&
                    (kind->second == "k" || kind->second == "s" || kind->second == "n"),
                "a span of another class", page.substr(span.begin, 200));
    }
    require(without_blanks(text_between(page, tags[pre], tags[end])) == without_blanks(head.text),
            "characters of the file lost or added", head.text);
    return 0;
}
