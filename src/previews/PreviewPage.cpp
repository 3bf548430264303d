/*
 * Turns a local file into the HTML of a made page. read_file_head reads and decodes the start of
 * the file into a FileHead, and the page builders for text, Markdown, JSON, code and tables each
 * turn that head into a body. They hand it to page(), which puts the bar for a cut file in front,
 * and document() adds the title, policy and style. A media page has no head and goes to document()
 * directly. The bar's link carries the head's whole_token, which the reading leaves unset, so a
 * caller fills it in before building the page of a cut file. whole_text_address and
 * parse_whole_text_address are the two directions of that link and must change together.
 */
#include "previews/PreviewPage.h"

#include "base/GHandles.h"
#include "base/Text.h"
#include "previews/PageHtml.h"
#include "previews/UnshownFilePage.h"
#include "previews/text/JsonLayout.h"
#include "previews/text/TextDecoding.h"

#include <glib.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

namespace qm {
namespace {

// Scripts never run; pictures and media come from files and the page itself, nothing else.
constexpr const char* kPolicy =
    "default-src 'none'; img-src file: data:; media-src file:; style-src 'unsafe-inline'";

// Code takes its Latin letters from a Latin font first: IPA Gothic draws the backslash as a yen
// sign, which misreads every escape in a program. Under a dark theme the engine says so
// (prefers-color-scheme) and the page turns dark with it.
constexpr const char* kStyle = R"css(
:root { color-scheme: light dark; }
html { background: #fff; color: #1f2328; }
body { margin: 0; font-family: "Noto Sans CJK JP", "IPAPGothic", "IPAexGothic", sans-serif;
  font-size: 14px; line-height: 1.75; }
.bar { position: sticky; top: 0; z-index: 2; background: #fff8c5; border-bottom: 1px solid #d4a72c;
  padding: 4px 12px; font-size: 12px; }
.bar a { margin-left: 1em; }
pre, code, .code { font-family: "Noto Sans Mono CJK JP", "DejaVu Sans Mono", "IPAGothic", monospace;
  font-size: 13px; }
pre.text { margin: 0; padding: 8px 12px; white-space: pre-wrap; overflow-wrap: anywhere;
  line-height: 1.5; }
.code { margin: 0; padding: 8px 0; white-space: pre; line-height: 1.5; counter-reset: line; }
.code .l { display: block; padding-right: 12px; }
.code .l::before { counter-increment: line; content: counter(line); display: inline-block;
  width: 4.5em; margin-right: 1em; padding-right: 0.5em; text-align: right; color: #8c959f;
  border-right: 1px solid #d0d7de; }
.json .k { color: #0550ae; } .json .s { color: #0a3069; } .json .n { color: #cf222e; }
.json .broken { margin: 0; padding: 4px 12px; background: #ffebe9; color: #82071e;
  border-bottom: 1px solid #ff8182; font-size: 12px; }
.json .x { background: #ffebe9; }
article { max-width: 52em; margin: 0 auto; padding: 16px 28px 40px; overflow-wrap: anywhere;
  line-break: strict; }
article h1, article h2 { border-bottom: 1px solid #d8dee4; padding-bottom: 0.3em; }
article h1 { font-size: 1.9em; } article h2 { font-size: 1.5em; } article h3 { font-size: 1.25em; }
article h1, article h2, article h3, article h4 { line-height: 1.4; margin: 1.4em 0 0.6em; }
article p, article ul, article ol, article table, article pre, article blockquote {
  margin: 0 0 1em; }
article code { background: #eff1f3; border-radius: 4px; padding: 0.1em 0.35em; }
article pre { background: #f6f8fa; border-radius: 6px; padding: 12px 16px; overflow-x: auto;
  line-height: 1.5; }
article pre code { background: none; padding: 0; }
article blockquote { color: #59636e; border-left: 4px solid #d0d7de; padding: 0 1em; }
article img { max-width: 100%; }
article li.task { list-style: none; }
article li.task input { margin: 0 0.4em 0 -1.4em; }
article > section.part { content-visibility: auto; contain-intrinsic-size: auto 800px; }
article > section.part > :first-child { margin-top: 0; }
nav.outline { width: calc(100% - 56px); max-width: 52em; margin: 16px auto 0; padding: 8px 14px;
  font-size: 13px;
  line-height: 1.6; background: #f6f8fa; border: 1px solid #d0d7de; border-radius: 6px;
  max-height: 40vh; overflow-y: auto; box-sizing: border-box; }
nav.outline h2 { font-size: 13px; margin: 0 0 4px; }
nav.outline ol { list-style: none; margin: 0; padding: 0; }
nav.outline li.o2 { padding-left: 1.2em; } nav.outline li.o3 { padding-left: 2.4em; }
nav.outline a { color: inherit; text-decoration: none; } nav.outline a:hover { text-decoration: underline; }
@media (min-width: 900px) {
  .note.with-outline { display: flex; align-items: flex-start; }
  .note.with-outline nav.outline { position: sticky; top: 12px; flex: 0 0 15em; width: auto;
    max-height: calc(100vh - 24px); margin: 16px 0 0 16px; }
  .note.with-outline article { flex: 1 1 auto; min-width: 0; }
}
article table.front-matter { font-size: 12px; line-height: 1.5; }
article table.front-matter th { text-align: left; white-space: nowrap; }
article table.front-matter td { white-space: pre-wrap; }
article sup.fn a { text-decoration: none; padding: 0 0.1em; }
article .footnotes { border-top: 1px solid #d0d7de; margin-top: 2em; font-size: 12px;
  color: #59636e; }
article .footnotes h2.fn-title { font-size: 12px; border: none; margin: 1em 0 0.5em; }
article .footnotes a.fn-back { text-decoration: none; }
table { border-collapse: collapse; }
article th, article td, table.grid th, table.grid td { border: 1px solid #d0d7de;
  padding: 4px 10px; vertical-align: top; }
article th, table.grid th { background: #f6f8fa; font-weight: bold; }
table.grid { margin: 0; font-size: 13px; line-height: 1.5; }
table.grid th { position: sticky; top: 0; z-index: 1; }
.bar + table.grid th { top: 27px; }
table.grid td { white-space: pre-wrap; }
.player { padding: 24px 28px; text-align: center; }
.player h1 { font-size: 1.3em; font-weight: normal; margin: 0 0 16px; overflow-wrap: anywhere; }
.player video { max-width: 100%; max-height: calc(100vh - 140px); background: #000; }
.player audio { width: 100%; max-width: 40em; }
.player p { color: #59636e; font-size: 12px; margin: 12px 0 0; }
@media (prefers-color-scheme: dark) {
  html { background: #0d1117; color: #e6edf3; }
  .bar { background: #3a3000; border-bottom-color: #9e6a03; }
  .bar a { color: #58a6ff; }
  .code .l::before { color: #6e7681; border-right-color: #30363d; }
  .json .k { color: #79c0ff; } .json .s { color: #a5d6ff; } .json .n { color: #ff7b72; }
  .json .broken, .json .x { background: #3d1214; color: #ffa198; border-bottom-color: #8e1519; }
  article a { color: #58a6ff; }
  article h1, article h2 { border-bottom-color: #30363d; }
  article code { background: #343942; }
  article pre { background: #161b22; }
  article blockquote { color: #9198a1; border-left-color: #3d444d; }
  nav.outline { background: #161b22; border-color: #3d444d; }
  article .footnotes { color: #9198a1; border-top-color: #3d444d; }
  article th, article td, table.grid th, table.grid td { border-color: #3d444d; }
  article th, table.grid th { background: #151b23; }
  .player p { color: #9198a1; }
}
)css";

// GLib allocates the name; it is copied into the returned string before GCharPtr frees it. A
// trailing slash is ignored, so "/a/b/" gives "b".
std::string base_name(const std::string& path) {
    GCharPtr name(g_path_get_basename(path.c_str()));
    return name.get();
}

// The file name written in a URI path: every byte but the unreserved ones escaped.
std::string escape_uri_path(const std::string& path) {
    // The slash is let through so that the path keeps its shape, and FALSE has bytes outside ASCII
    // escaped too. A "?" in a name becomes "%3F", which is what lets parse_whole_text_address take
    // the first "?charset=" as the end of the path.
    GCharPtr escaped(g_uri_escape_string(path.c_str(), "/", FALSE));
    return escaped.get();
}

// Empty for a head that holds the whole file, so the page builders can call page() without asking
// whether the text was cut.
std::string bar_html(const FileHead& head) {
    if (head.whole()) return {};
    return "<div class=\"bar\">" + escape_html(head_bar_text(head.shown_bytes, head.file_size)) +
           "<a href=\"" +
           escape_html(whole_text_address(head.whole_token, head.path, head.encoding)) +
           "\">すべて表示</a></div>\n";
}

// The frame shared by all the made pages here. The policy is a parameter because a media page must
// name its own address, while the other pages use kPolicy. `bodyAttributes` and `body` go in as
// HTML, so callers escape whatever they take from the file.
std::string document(const std::string& path, const std::string& policy,
                     const std::string& bodyAttributes, const std::string& body) {
    const std::string title = escape_html(display_file_name(base_name(path)));
    return made_page_html({title, policy, kStyle, bodyAttributes}, body);
}

std::string page(const FileHead& head, const std::string& bodyClass, const std::string& body) {
    return document(head.path, kPolicy,
                    "class=\"" + bodyClass + "\" data-encoding=\"" + escape_html(head.encoding) +
                        "\"",
                    bar_html(head) + body);
}

}  // namespace

// Reads at most `limit` bytes. An encoding passed in wins over detection; an empty one has it
// detected from the bytes read. Throws std::runtime_error when the file cannot be opened or read,
// and the file is closed on those ways out too.
FileHead read_file_head(const std::string& path, std::size_t limit, const std::string& encoding) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) throw std::runtime_error("cannot open " + display_file_name(path));
    std::string bytes(limit, '\0');
    const std::size_t got = std::fread(bytes.data(), 1, limit, file.get());
    if (std::ferror(file.get())) throw std::runtime_error("cannot read " + display_file_name(path));
    bytes.resize(got);
    // The size as read now, so a file being written shows at least what was read.
    std::uint64_t size = got;
    // A read shorter than `limit` reached the end, so its count is the size. A full read may have
    // more behind it, so the end is looked up. With a limit of 1000, a 300-byte file gives size
    // 300 without seeking, and a 5000-byte file gives got 1000 and size 5000. If seeking or ftell
    // fails, the size stays at what was read.
    if (got == limit && std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long end = std::ftell(file.get());
        if (end > 0) size = std::max<std::uint64_t>(size, static_cast<std::uint64_t>(end));
    }
    FileHead head;
    head.path = path;
    head.file_size = size;
    head.encoding = encoding.empty() ? detect_encoding(bytes) : encoding;
    // The bytes are shortened when the file goes on past them, at a length that depends on the
    // encoding, so the encoding has to be settled first. `got` keeps the count as read, which is
    // why the next line can still compare with it after the resize. If 1000 bytes of 5000 are cut
    // to 998, shown_bytes is 998 and file_size 5000.
    if (size > got) bytes.resize(head_length(bytes, head.encoding));
    head.shown_bytes = size > got ? bytes.size() : size;
    head.text = decode_text(bytes, head.encoding);
    return head;
}

// The token takes the host's place and the absolute path follows it, as in
// "://T/a%20b.txt?charset=UTF-8" after the scheme. The token must hold no slash, since the parser
// takes the first one as the start of the path.
std::string whole_text_address(const std::string& token, const std::string& path,
                               const std::string& encoding) {
    return std::string(kWholeTextScheme) + "://" + token + escape_uri_path(path) +
           "?charset=" + escape_uri_path(encoding);
}

// Reads back what whole_text_address wrote. The token is skipped, not returned or checked here.
// `path` and `encoding` are written only on success, so on false the caller's values stand as they
// were.
bool parse_whole_text_address(const std::string& address, std::string& path,
                              std::string& encoding) {
    const std::string prefix = std::string(kWholeTextScheme) + "://";
    if (address.rfind(prefix, 0) != 0) return false;
    const std::size_t query = address.find("?charset=");
    if (query == std::string::npos) return false;
    const std::size_t start = address.find('/', prefix.size());
    // A slash found after the "?" belongs to the query, which means that the address has no path.
    if (start == std::string::npos || start > query) return false;
    // Unescaping gives null for an escape that is malformed or stands for a zero byte, and the
    // address is then refused. The 9 below is the length of "?charset=".
    GCharPtr file(g_uri_unescape_string(address.substr(start, query - start).c_str(), nullptr));
    GCharPtr charset(g_uri_unescape_string(address.substr(query + 9).c_str(), nullptr));
    if (!file || !charset || file.get()[0] != '/') return false;
    path = file.get();
    encoding = charset.get();
    return true;
}

std::string head_bar_text(std::uint64_t shown, std::uint64_t total) {
    auto size = [](std::uint64_t bytes) {
        const std::string text = shown_file_size(bytes);
        // Drops the part in brackets that shown_file_size may add, to keep the bar short. Without
        // " (" find gives npos and the text stays whole.
        return text.substr(0, text.find(" ("));
    };
    return "先頭 " + size(shown) + " / 全 " + size(total) + " を表示しています";
}

std::string text_page(const FileHead& head) {
    return page(head, "plain", "<pre class=\"text\">" + escape_html(head.text) + "</pre>\n");
}

// Puts the outline, front matter and rendered note into one body, then moves the positions of the
// fenced code from the note's HTML to the finished page, where the colouring needs them. Any
// change to the text before the note must go through `body` before noteAt is taken.
MarkdownPage markdown_note_page(const FileHead& head) {
    MarkdownNote note = render_markdown(head.text);
    std::string body;
    if (note.front_matter) body += front_matter_html(*note.front_matter);
    const std::string outline = outline_html(note.outline);
    body = "<div class=\"note" + std::string(outline.empty() ? "" : " with-outline") + "\">\n" +
           outline + "<article>\n" + body;
    // The distance from the opening div to the note's HTML, since `body` begins with that div. If
    // the div lands at 9000 in the page and noteAt is 120, the shift is 9120, and a block at 40 to
    // 90 in the note becomes 9160 to 9210.
    const std::size_t noteAt = body.size();
    body += note.html + "</article></div>\n";
    MarkdownPage made{page(head, "markdown", body), std::move(note.code)};
    // Nothing before the body holds a "<div class=\"note": the frame's text is escaped.
    const std::size_t shift = made.page.find("<div class=\"note") + noteAt;
    for (FencedCode& block : made.code) {
        block.begin += shift;
        block.end += shift;
    }
    return made;
}

// Drops the positions of the fenced code, so the code in this page stays as render_markdown wrote
// it.
std::string markdown_page(const FileHead& head) { return markdown_note_page(head).page; }

// `address` stands unescaped in the policy, where a space or semicolon separates sources and
// directives, so it must contain neither. The page has no bar and no data-encoding, as no text is
// read.
std::string media_page(const std::string& path, const std::string& address, bool video,
                       std::uint64_t size) {
    // The player reaches the one address it plays from, and nothing else.
    const std::string policy =
        "default-src 'none'; media-src " + address + "; style-src 'unsafe-inline'";
    const char* element = video ? "video" : "audio";
    const std::string body =
        "<div class=\"player\">\n<h1>" + escape_html(display_file_name(base_name(path))) +
        "</h1>\n<" + element + " controls preload=\"metadata\" src=\"" + escape_html(address) +
        "\"></" + element + ">\n<p>" + escape_html(shown_file_size(size)) + "</p>\n</div>\n";
    return document(path, policy, "class=\"media\"", body);
}

// Lays out valid JSON in full. For broken JSON a line on top tells of the break, and the text from
// there on is escaped and marked. The parser is told whether the head is whole, since a cut one
// can end in the middle of a value.
std::string json_page(const FileHead& head) {
    const std::optional<JsonBreak> broken = find_json_break(head.text, head.whole());
    if (!broken)
        return page(head, "json",
                    "<pre class=\"text\">" + pretty_json_html(head.text) + "</pre>\n");
    // What reads as JSON is laid out; from the break on, the text stands as it is, with the blanks
    // before the break, so that "1 2" does not read as "12".
    const std::string_view text(head.text);
    // Steps back over the blanks before the break. For "1 2" with the break at offset 2, split
    // becomes 1: "1" is laid out and " 2" follows as it stands.
    std::size_t split = broken->offset;
    while (split > 0 && std::string_view(" \n\r\t").find(text[split - 1]) != std::string_view::npos)
        --split;
    std::string body = "<p class=\"broken\">" + escape_html(json_break_text(*broken)) + "</p>\n";
    body += "<pre class=\"text\">" + pretty_json_html(text.substr(0, split));
    if (split < text.size())
        body += "<span class=\"x\">" + escape_html(head.text.substr(split)) + "</span>";
    return page(head, "json", body + "</pre>\n");
}

// `lines` must already be HTML, either from escaped_lines or coloured, as they are not escaped
// here. No newline is put between them: each span is a block, and in preformatted text a newline
// would add an empty line. The body class is "source" because "code" would apply the .code rules
// to the whole body.
std::string code_page(const FileHead& head, const std::vector<std::string>& lines) {
    std::string body = "<pre class=\"code\">";
    for (const std::string& line : lines) body += "<span class=\"l\">" + line + "</span>";
    return page(head, "source", body + "</pre>\n");
}

// Escapes line by line, so that each line is HTML complete in itself. Line ends are left out, but
// a "\r" before "\n" stays in its line.
std::vector<std::string> escaped_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find('\n', from);
        lines.push_back(
            escape_html(text.substr(from, end == std::string::npos ? end : end - from)));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    // A final newline ends the last line and does not start another: "a\nb\n" splits into "a", "b"
    // and "", and the last is dropped. Empty text keeps its one empty line.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string delimited_page(const FileHead& head, char separator) {
    // The extra row is for the header: the first row becomes the th cells, and up to kTableRows
    // rows of data follow it. Parsing stops there, however long the text is.
    const auto rows = parse_delimited(head.text, separator, kTableRows + 1);
    std::string body = "<table class=\"grid\">\n";
    for (std::size_t r = 0; r < rows.size() && r <= kTableRows; ++r) {
        const char* cell = r == 0 ? "th" : "td";
        body += r == 0 ? "<thead><tr>" : "<tr>";
        for (const std::string& field : rows[r])
            body += std::string("<") + cell + ">" + escape_html(field) + "</" + cell + ">";
        body += r == 0 ? "</tr></thead>\n<tbody>\n" : "</tr>\n";
    }
    body += "</tbody></table>\n";
    if (rows.size() > kTableRows)
        body +=
            "<p class=\"more\">先頭 " + group_thousands(kTableRows) + " 行を表示しています。</p>\n";
    return page(head, "table", body);
}

// Goes through the text once, one character at a time. Within quotes, separators and line ends are
// plain text and a doubled quote is one quote, so `"x ""y""",2` gives the fields `x "y"` and `2`.
// A quote left open runs to the end of the text. Rows may differ in length, and an empty line
// gives a row with one empty field.
std::vector<std::vector<std::string>> parse_delimited(const std::string& text, char separator,
                                                      std::size_t maxRows) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // fieldStarted tells an opening quote from one inside a field: in `a"b` the quote is kept as
    // text. It stays true after a closing quote, so an empty quoted field still counts as begun.
    bool quoted = false, fieldStarted = false;
    std::size_t i = 0;
    // A moved-from string or vector has no promised content, so both are cleared before they are
    // filled again.
    auto endRow = [&] {
        row.push_back(std::move(field));
        field.clear();
        rows.push_back(std::move(row));
        row.clear();
        fieldStarted = false;
    };
    while (i < text.size() && rows.size() < maxRows) {
        const char c = text[i++];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i < text.size() && text[i] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"' && !fieldStarted) {
            quoted = fieldStarted = true;
        } else if (c == separator) {
            row.push_back(std::move(field));
            field.clear();
            fieldStarted = false;
        } else if (c == '\n' || c == '\r') {
            // "\r\n" is taken as one line end; otherwise each such pair would add an empty row. A
            // "\r" alone ends the row too.
            if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
            endRow();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // The last row may lack a line end. "a," leaves an empty field but a row that is not empty, so
    // it still gives two fields. After a final newline all three are empty or false, and no
    // further row is added.
    if ((fieldStarted || !field.empty() || !row.empty()) && rows.size() < maxRows) endRow();
    return rows;
}

}  // namespace qm
