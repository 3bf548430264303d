#pragma once
// What the fuzz targets share: stopping with a reason when an invariant breaks, a scratch file
// for readers that take a path, strict UTF-8, and a reader of the HTML the program itself
// writes, strict enough that any tag or attribute it did not write is caught. Free of the
// program's own code, so that no check restates what it checks.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qmfuzz {

// Prints `what` (and `detail`, escaped) and aborts, which libFuzzer reports as a crash with the
// input that broke the invariant.
[[noreturn]] void fail(std::string_view what, std::string_view detail = {});
inline void require(bool holds, std::string_view what, std::string_view detail = {}) {
    if (!holds) fail(what, detail);
}

// A file of this name in a private folder, memory-backed where the system has one, removed with
// all in it at exit; `write_scratch` replaces its content.
const std::string& scratch_path(const std::string& name);
void write_scratch(const std::string& path, const std::uint8_t* data, std::size_t size);

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past
// U+10FFFF, nothing cut off at the end.
bool is_utf8(std::string_view text);

// The references escape functions write (&amp; &lt; &gt; &quot; &#39; and other decimal or hex
// numbers) read back; any other '&' is kept as it stands.
std::string unescape_html(std::string_view text);

struct Tag {
    std::string name;  // lower case; "!doctype" for the doctype
    bool closing = false;
    std::map<std::string, std::string> attributes;  // values as written, not unescaped
    std::size_t begin = 0, end = 0;                 // offsets of '<' and one past '>'
};

// Every tag of `html`, in order. Fails, naming the place, on a '<' that does not open a tag of
// the plain form the program writes (a name, attributes with double-quoted values, '>'), and on
// an attribute value holding '<'. The text of <style> is skipped whole.
std::vector<Tag> read_tags(std::string_view html);

// Fails unless every tag's name is in `names` and every attribute's in `attributes`; no event
// attribute ("on..."), whatever the lists say.
void require_only(const std::vector<Tag>& tags, const std::set<std::string>& names,
                  const std::set<std::string>& attributes, std::string_view html);

// `html` between the end of `open` and the start of `close`, with every tag between removed and
// the references read back.
std::string text_between(std::string_view html, const Tag& open, const Tag& close);

// What the program's own pages share: the head of the document, with its one content security
// policy that runs no script, the title (read back: a name shown is escaped), the body's
// attributes and the bar shown over a file's head. Fails where the page breaks one of these.
struct PageShell {
    std::string title;
    std::map<std::string, std::string> body_attributes;
    std::string bar_link;  // the "すべて表示" address read back, or empty without a bar
    std::size_t body_begin = 0, body_end = 0;  // tag indices just past <body> and of </body>
};
PageShell read_page_shell(const std::string& page, const std::vector<Tag>& tags);

// The tags and attributes the shell itself writes, for require_only, with a page's own.
std::set<std::string> shell_tags_and(std::initializer_list<const char*> own);
std::set<std::string> shell_attributes_and(std::initializer_list<const char*> own);

}  // namespace qmfuzz
