/*
 * Wraps a finished body fragment in a complete HTML document and supplies the escaping that text
 * needs before it goes into one. made_page_html joins its parts exactly as given and escapes
 * nothing, so text from a file or its name must pass through escape_html before it reaches the
 * frame or the body. The style sheet is likewise the caller's to put in the frame.
 */
#include "previews/PageHtml.h"

namespace qm {
namespace {

// The engine tells the page of a dark theme (prefers-color-scheme), and the page follows it.
constexpr const char* kStyle = R"css(
:root { color-scheme: light dark; }
body { font-family: "ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "Noto Sans CJK JP", sans-serif;
  font-size: 12px; color: #000; background: #fff; margin: 0; padding: 24px 28px; }
h1 { font-size: 16px; font-weight: bold; margin: 0 0 6px; overflow-wrap: anywhere; }
p { margin: 0 0 14px; }
table { border-collapse: collapse; margin: 0 0 14px; }
th { font-weight: normal; color: #555; text-align: left; vertical-align: top;
  white-space: nowrap; padding: 3px 18px 3px 0; }
td { padding: 3px 0; overflow-wrap: anywhere; }
.mime, .hint { color: #666; }
.warn { color: #b00; }
table.entries th { border-bottom: 1px solid #ccc; }
table.entries td { padding: 2px 18px 2px 0; white-space: nowrap; }
table.entries td.size { text-align: right; }
@media (prefers-color-scheme: dark) {
  body { color: #e6e6e6; background: #1e1e1e; }
  th { color: #aaa; }
  .mime, .hint { color: #999; }
  .warn { color: #ff7b72; }
  table.entries th { border-bottom-color: #555; }
}
)css";

}  // namespace

const char* made_page_style() { return kStyle; }

// Works byte by byte, which leaves UTF-8 intact: the bytes of a multi-byte character are all above
// 0x7F and match no case. Both quotes are covered, so the result fits an attribute quoted either
// way.
std::string escape_html(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string made_page_html(const PageFrame& frame, const std::string& body_html) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">\n";
    // The policy stands ahead of the style element because a policy in a meta element does not
    // govern what the parser has already met.
    if (!frame.policy.empty())
        html += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + frame.policy + "\">\n";
    html +=
        "<title>" + frame.title_html + "</title>\n<style>" + frame.style + "</style></head>\n<body";
    if (!frame.body_attributes.empty()) html += " " + frame.body_attributes;
    return html + ">\n" + body_html + "</body></html>\n";
}

}  // namespace qm
