#pragma once
// The input of the page-builder targets: its first line is the file's name, the rest the file's
// bytes, read as the program reads a file (the encoding found, then decoded). An odd number of
// bytes stands for the head of a longer file, so that the bar over it is made too.

#include "previews/PreviewPage.h"
#include "previews/text/TextDecoding.h"

#include "FuzzSupport.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace qmfuzz {

inline qm::FileHead file_head_of(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t line = std::min(input.find('\n'), input.size());
    std::string name = input.substr(0, line);
    // No file name holds a zero byte.
    std::erase(name, '\0');
    const std::string bytes = line < input.size() ? input.substr(line + 1) : std::string();
    qm::FileHead head;
    head.path = "/home/person/" + name;
    head.encoding = qm::detect_encoding(bytes);
    head.text = qm::decode_text(bytes, head.encoding);
    head.shown_bytes = bytes.size();
    head.file_size = bytes.size() + (bytes.size() % 2 == 1 ? 1'000'000 : 0);
    head.whole_token = "0123456789abcdef0123456789abcdef";
    return head;
}

// What every page made of a file keeps, whatever the file holds: valid UTF-8; the head, title
// and bar as the program writes them, the file's name in the title and the bar's link exactly,
// the encoding in the body's attribute exactly. Gives the tags for the page's own checks.
inline std::vector<Tag> check_page(const std::string& page, const qm::FileHead& head,
                                   PageShell& shell) {
    require(is_utf8(page), "a page that is not valid UTF-8");
    std::vector<Tag> tags = read_tags(page);
    shell = read_page_shell(page, tags);
    gchar* base = g_path_get_basename(head.path.c_str());
    gchar* shownName = g_filename_display_name(base);
    const bool sameTitle = shell.title == shownName;
    g_free(shownName);
    g_free(base);
    require(sameTitle, "a title that is not the file's name", shell.title);
    require(shell.body_attributes.contains("data-encoding") &&
                unescape_html(shell.body_attributes.at("data-encoding")) == head.encoding,
            "the encoding not kept", head.encoding);
    if (head.whole()) {
        require(shell.bar_link.empty(), "a bar over a whole file");
    } else {
        std::string path, encoding;
        require(qm::parse_whole_text_address(shell.bar_link, path, encoding) && path == head.path &&
                    encoding == head.encoding &&
                    shell.bar_link.starts_with(std::string(qm::kWholeTextScheme) + "://" +
                                               head.whole_token + "/"),
                "a bar link that does not lead to the same file", shell.bar_link);
    }
    return tags;
}

// The index of the first tag named `name` at or after `from`, or fails.
inline std::size_t find_tag(const std::vector<Tag>& tags, std::size_t from, const char* name,
                            bool closing = false) {
    for (std::size_t i = from; i < tags.size(); ++i) {
        if (tags[i].name == name && tags[i].closing == closing) return i;
    }
    fail("a tag missing from the page", name);
}

}  // namespace qmfuzz
