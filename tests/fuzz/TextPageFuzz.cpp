// The page of a text file's head: the file's name and every character of its text are shown as
// text, none of them as markup.
#include "previews/PreviewPage.h"

#include "PageInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qmfuzz;
    const qm::FileHead head = file_head_of(data, size);
    const std::string page = qm::text_page(head);
    PageShell shell;
    const std::vector<Tag> tags = check_page(page, head, shell);
    require_only(tags, shell_tags_and({"pre"}), shell_attributes_and({}), page);
    const std::size_t pre = find_tag(tags, shell.body_begin, "pre");
    require(pre + 2 == shell.body_end && tags[pre + 1].name == "pre" && tags[pre + 1].closing,
            "a text page holding more than its text", page);
    require(text_between(page, tags[pre], tags[pre + 1]) == head.text, "the text not kept",
            head.text);
    return 0;
}
