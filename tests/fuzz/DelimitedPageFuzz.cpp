// The table made of a CSV or TSV file, split where the file's first records say (tabs first when
// the name ends in ".tsv"): each field is shown as text in a cell of its own, as the file's rows
// read, up to the rows shown.
#include "previews/PreviewPage.h"
#include "previews/text/DelimiterFinder.h"

#include "PageInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qmfuzz;
    const qm::FileHead head = file_head_of(data, size);
    const char separator = qm::find_delimiter(head.text, head.path.ends_with(".tsv") ? '\t' : ',');
    require(std::string_view(",;\t|").find(separator) != std::string_view::npos,
            "a separator that is none of the four", std::string(1, separator));
    const std::string page = qm::delimited_page(head, separator);
    PageShell shell;
    const std::vector<Tag> tags = check_page(page, head, shell);
    require_only(tags, shell_tags_and({"table", "thead", "tbody", "tr", "th", "td", "p"}),
                 shell_attributes_and({}), page);

    std::vector<std::vector<std::string>> shown;
    for (std::size_t i = shell.body_begin; i < shell.body_end; ++i) {
        const Tag& tag = tags[i];
        if (tag.name == "tr" && !tag.closing) shown.emplace_back();
        if ((tag.name == "td" || tag.name == "th") && !tag.closing) {
            require(!shown.empty() && tags[i + 1].name == tag.name && tags[i + 1].closing,
                    "a cell outside a row, or holding tags", page.substr(tag.begin, 200));
            shown.back().push_back(text_between(page, tag, tags[i + 1]));
        }
    }
    auto rows = qm::parse_delimited(head.text, separator, qm::kTableRows + 1);
    if (rows.size() > qm::kTableRows) rows.resize(qm::kTableRows + 1);
    require(shown == rows, "cells that are not the file's fields", head.text);
    return 0;
}
