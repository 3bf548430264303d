/*
 * Gives the fuzz targets a file to put their input in and strict readers to hold the program's
 * output against. A target writes its bytes with write_scratch to the path from scratch_path, then
 * passes the HTML it gets back to read_tags. The tags carry offsets into that same text, so
 * require_only, text_between and read_page_shell must be given the very text the tags were read
 * from. A broken rule ends in fail, which aborts the process so that the fuzzer records the input.
 * The scratch folder is the one state kept between runs.
 */
#include "FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace qmfuzz {
namespace {

// ASCII only, whatever the locale. A character outside this set ends a name in read_tags, which
// then refuses the tag unless a space, '=' or '>' follows where it may.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
}

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f'; }

// Uses the shortest form for the code: U+00E9 becomes C3 A9. Surrogates are not refused here, and
// would give bytes that is_utf8 rejects. The caller keeps the code to 0x10FFFF at most.
void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Makes any bytes printable on a terminal: a newline shows as \x0A. The backslash is escaped too,
// so that one in the input cannot be taken for an escape. The limit of 400 counts input bytes, not
// the characters printed.
std::string shown(std::string_view text) {
    std::string out;
    for (unsigned char c : text.substr(0, 400)) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return text.size() > 400 ? out + "..." : out;
}

std::string scratchFolder;

}  // namespace

// Does not return. Because abort runs no exit handlers, the scratch folder stays behind with the
// input last written to it.
void fail(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "\n== invariant broken: %.*s\n", static_cast<int>(what.size()),
                 what.data());
    if (!detail.empty()) std::fprintf(stderr, "   at: %s\n", shown(detail).c_str());
    std::abort();
}

// The folder is made on the first call only, and the name given then holds for the whole process:
// a later call returns the same path whatever name it passes.
const std::string& scratch_path(const std::string& name) {
    static const std::string path = [&] {
        // Memory-backed when the system has it: every run writes the file anew.
        char folder[] = "/dev/shm/qm-fuzz-XXXXXX";
        char fallback[] = "/tmp/qm-fuzz-XXXXXX";
        // mkdtemp writes the chosen name over the X's, which is why the templates are writable
        // arrays and not literals.
        const char* made = mkdtemp(folder);
        if (!made) made = mkdtemp(fallback);
        if (!made) std::abort();
        scratchFolder = made;
        static std::string file = scratchFolder + "/" + name;
        // scratchFolder was constructed before this registration, so the handler runs before the
        // string is destroyed. The error_code form keeps a failed removal from throwing during
        // exit.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder, ignored);
        });
        return file;
    }();
    return path;
}

void write_scratch(const std::string& path, const std::uint8_t* data, std::size_t size) {
    // O_TRUNC matters when an input is shorter than the one before it, whose tail would otherwise
    // remain.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    // write may take fewer bytes than it is offered, so the loop goes on from where it stopped. An
    // empty input leaves an empty file.
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        if (wrote <= 0) std::abort();
        done += static_cast<std::size_t>(wrote);
    }
    ::close(fd);
}

bool is_utf8(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = byte(i);
        std::size_t length = 0;
        std::uint32_t code = 0, least = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // C0 and C1 are left out because they could only begin overlong forms. In each branch
            // least is the smallest code that needs that many bytes, for the overlong check below.
            length = 2, code = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // Must come before the continuation bytes are read, or a sequence cut short at the end
        // would be read past the text.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        // Refuses what has the right bit pattern but no valid meaning: E0 80 80 gives 0, below
        // 0x800; ED A0 80 gives the surrogate D800; F4 90 80 80 gives 110000, past the last code
        // point.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Undoes one level of escaping in a single pass, never reading its own output again: "&amp;lt;"
// becomes "&lt;", not "<". A '&' that begins no reference known here is copied as it stands.
std::string unescape_html(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::string_view rest = text.substr(i);
        const auto named =
            std::find_if(std::begin(kNamed), std::end(kNamed),
                         [&](const auto& entry) { return rest.starts_with(entry.first); });
        if (named != std::end(kNamed)) {
            out += named->second;
            i += named->first.size();
            continue;
        }
        const std::size_t semicolon = rest.find(';');
        // The semicolon's place bounds the digits: in "&#65;" it is at 4 and the digits are "65";
        // in "&#x41;" it is at 5 and they are "41". "&#x;" gets this far with no digits and is
        // copied as text.
        if (rest.starts_with("&#") && semicolon != std::string_view::npos && semicolon > 2 &&
            semicolon < 12) {
            const bool hex = rest[2] == 'x' || rest[2] == 'X';
            const std::string digits(rest.substr(hex ? 3 : 2, semicolon - (hex ? 3 : 2)));
            char* end = nullptr;
            const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // The end pointer must reach the terminator, so "&#6a;" is not read as 6.
            if (!digits.empty() && end && *end == '\0' && code <= 0x10FFFF) {
                append_utf8(out, static_cast<std::uint32_t>(code));
                i += semicolon + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// Stricter than a browser on purpose of the check: every '<' outside a style sheet must open a tag
// written in the program's own form. Text that was not escaped therefore fails here instead of
// being read leniently. Comments and self-closing "/>" fail as well.
std::vector<Tag> read_tags(std::string_view html) {
    std::vector<Tag> tags;
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at)) {
        const std::string_view context = html.substr(at, 120);
        Tag tag;
        tag.begin = at;
        std::size_t i = at + 1;
        if (html.substr(i, 14) == "!DOCTYPE html>") {
            tag.name = "!doctype";
            tag.end = i + 14;
            at = tag.end;
            tags.push_back(std::move(tag));
            continue;
        }
        if (i < html.size() && html[i] == '/') {
            tag.closing = true;
            ++i;
        }
        const std::size_t nameStart = i;
        while (i < html.size() && is_name_char(html[i])) ++i;
        require(i > nameStart && (html[nameStart] < '0' || html[nameStart] > '9'),
                "a '<' that opens no tag the program writes (an unescaped '<')", context);
        tag.name = lowered(html.substr(nameStart, i - nameStart));
        for (;;) {
            while (i < html.size() && is_space(html[i])) ++i;
            require(i < html.size(), "a tag not closed", context);
            if (html[i] == '>') {
                ++i;
                break;
            }
            // Comes after the test for '>', so "</p >" passes while "</p x>" does not.
            require(!tag.closing, "a closing tag with attributes", context);
            const std::size_t attributeStart = i;
            while (i < html.size() && is_name_char(html[i])) ++i;
            require(i > attributeStart, "a tag with something that is no attribute", context);
            std::string name = lowered(html.substr(attributeStart, i - attributeStart));
            std::string value;
            // An attribute without '=' directly after its name, such as checked, keeps an empty
            // value.
            if (i < html.size() && html[i] == '=') {
                require(i + 1 < html.size() && html[i + 1] == '"',
                        "an attribute value not in double quotes", context);
                const std::size_t close = html.find('"', i + 2);
                require(close != std::string_view::npos, "an attribute value not closed", context);
                // The value stays escaped as the page has it; callers use unescape_html before
                // they compare it.
                value = std::string(html.substr(i + 2, close - i - 2));
                require(value.find('<') == std::string::npos, "a '<' in an attribute value",
                        context);
                i = close + 1;
                require(i < html.size() && (is_space(html[i]) || html[i] == '>'),
                        "an attribute running into the next", context);
            }
            // Names are lowered first, so "Class" and "class" count as the same attribute.
            require(tag.attributes.emplace(std::move(name), std::move(value)).second,
                    "an attribute given twice", context);
        }
        tag.end = i;
        at = i;
        // CSS is not markup, so the scan jumps over it. It lands on "</style>" itself, which the
        // next round reads as an ordinary closing tag.
        if (tag.name == "style" && !tag.closing) {
            const std::size_t close = html.find("</style>", at);
            require(close != std::string_view::npos, "a style sheet not closed", context);
            at = close;
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

// The attribute list holds for the page as a whole, not tag by tag. Names beginning with "on" are
// refused even if a caller were to list them.
void require_only(const std::vector<Tag>& tags, const std::set<std::string>& names,
                  const std::set<std::string>& attributes, std::string_view html) {
    for (const Tag& tag : tags) {
        const std::string_view context = html.substr(tag.begin, 120);
        require(names.contains(tag.name), "a tag the page does not write", context);
        for (const auto& [name, value] : tag.attributes) {
            require(!name.starts_with("on"), "an event attribute", context);
            require(attributes.contains(name), "an attribute the page does not write", context);
        }
    }
}

std::string text_between(std::string_view html, const Tag& open, const Tag& close) {
    std::string text;
    std::size_t at = open.end;
    while (at < close.begin) {
        // Taking the smaller of the two also handles npos, when no '<' is left.
        const std::size_t next = std::min(html.find('<', at), close.begin);
        text += html.substr(at, next - at);
        if (next >= close.begin) break;
        at = html.find('>', next) + 1;
    }
    // Unescaping comes last: done earlier, an escaped "&lt;" would turn into a '<' and be skipped
    // as a tag.
    return unescape_html(text);
}

// A name that repeats one of the shell's, as "div" does for the font page, is simply merged by the
// set.
std::set<std::string> shell_tags_and(std::initializer_list<const char*> own) {
    std::set<std::string> all = {"!doctype", "html", "head", "meta", "title",
                                 "style",    "body", "div",  "a"};
    all.insert(own.begin(), own.end());
    return all;
}

std::set<std::string> shell_attributes_and(std::initializer_list<const char*> own) {
    std::set<std::string> all = {"lang",  "charset",       "http-equiv", "content",
                                 "class", "data-encoding", "href"};
    all.insert(own.begin(), own.end());
    return all;
}

// Walks the tags by index in the one order allowed: doctype, html, head, its contents, body, and
// the two closing tags. The body is handed back as a half-open range of tag indexes, where
// body_end is the index of "</body>"; for an empty body both are equal.
PageShell read_page_shell(const std::string& page, const std::vector<Tag>& tags) {
    PageShell shell;
    // Includes the bounds check, so asking about a tag past the end answers false.
    auto is = [&](std::size_t i, const char* name, bool closing = false) {
        return i < tags.size() && tags[i].name == name && tags[i].closing == closing;
    };
    require(is(0, "!doctype") && tags[0].begin == 0, "a page that is no HTML document", page);
    require(is(1, "html") && is(2, "head"), "a document without its head", page);
    std::size_t i = 3, policies = 0;
    for (; i < tags.size() && !is(i, "head", true); ++i) {
        const Tag& tag = tags[i];
        const std::string_view context = std::string_view(page).substr(tag.begin, 200);
        require(tag.name == "meta" || tag.name == "title" || tag.name == "style",
                "a head holding what the program does not put there", context);
        if (tag.name == "meta" && tag.attributes.contains("http-equiv")) {
            require(lowered(tag.attributes.at("http-equiv")) == "content-security-policy",
                    "a head with another http-equiv", context);
            const std::string policy = unescape_html(tag.attributes.at("content"));
            // With no script-src given, scripts fall under default-src, which is 'none'. The plain
            // text search also catches longer names such as script-src-elem.
            require(policy.find("default-src 'none'") != std::string::npos &&
                        policy.find("script-src") == std::string::npos,
                    "a policy that may run scripts", context);
            ++policies;
        }
        if (tag.name == "title" && !tag.closing) {
            // The closing tag has to be the very next one, which also makes tags[i + 1] valid for
            // the line below.
            require(is(i + 1, "title", true), "a title holding tags", context);
            shell.title = text_between(page, tag, tags[i + 1]);
        }
    }
    require(policies == 1, "a page without exactly one content security policy", page);
    require(is(i + 1, "body"), "no body after the head", page);
    shell.body_attributes = tags[i + 1].attributes;
    shell.body_begin = i + 2;
    const std::size_t last = tags.size() - 1;
    // i is at "</head>", so the shortest page has three more tags: body, "</body>" and "</html>",
    // hence i + 4.
    require(tags.size() >= i + 4 && is(last - 1, "body", true) && is(last, "html", true),
            "a page that does not end with its body", page.substr(page.size() - 200));
    require(page.find_first_not_of("\n", tags[last].end) == std::string::npos,
            "text after the end of the document", page.substr(tags[last].end));
    shell.body_end = last - 1;
    static const std::set<std::string> kHeadOnly = {"!doctype", "html", "head", "meta", "title",
                                                    "style",    "body", "base", "link", "script"};
    // Content that broke out of its place could bring in its own head, policy or script; none of
    // these may stand between the body tags.
    for (std::size_t k = shell.body_begin; k < shell.body_end; ++k) {
        require(!kHeadOnly.contains(tags[k].name), "a document tag inside the body",
                std::string_view(page).substr(tags[k].begin, 200));
    }
    // The bar over a file's head: its text, then the link to the whole file.
    const std::size_t b = shell.body_begin;
    // The bar is optional and is recognised only as the first tag of the body, with exactly this
    // class. Other pages leave bar_link as it was constructed.
    if (is(b, "div") && tags[b].attributes.contains("class") &&
        tags[b].attributes.at("class") == "bar") {
        require(is(b + 1, "a") && is(b + 2, "a", true) && is(b + 3, "div", true) &&
                    tags[b + 1].attributes.contains("href"),
                "a bar that is not its text and one link",
                std::string_view(page).substr(tags[b].begin, 300));
        shell.bar_link = unescape_html(tags[b + 1].attributes.at("href"));
        require(text_between(page, tags[b + 1], tags[b + 2]) == "すべて表示",
                "a bar link with other words", std::string_view(page).substr(tags[b].begin, 300));
    }
    return shell;
}

}  // namespace qmfuzz
