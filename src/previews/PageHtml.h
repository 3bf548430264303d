#pragma once
// The HTML every made page is written with: escaping, the document around a page's body, and
// the program's style sheet. A made page is a whole UTF-8 document in Japanese.

#include <string>

namespace qm {

// `text` with the characters that HTML gives a meaning to written as references.
std::string escape_html(const std::string& text);

// The style sheet of the made pages that name a file, a folder or a failure. It follows the
// dark theme the engine tells the page of.
const char* made_page_style();

struct PageFrame {
    std::string title_html;       // escaped
    std::string policy;           // the page's content security policy; none when empty
    std::string style;            // its style sheet
    std::string body_attributes;  // as HTML, or empty
};

// The whole document of a made page around `body_html`.
std::string made_page_html(const PageFrame& frame, const std::string& body_html);

}  // namespace qm
