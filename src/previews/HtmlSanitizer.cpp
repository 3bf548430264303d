#include "previews/HtmlSanitizer.h"

#include <glib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace qm {
namespace {

// What an attribute's value must be for the attribute to stay.
enum class Value {
    any,              // text
    address,          // a link: relative, or http, https, mailto, file
    picture_address,  // a picture: as a link, or a data: address of a bitmap picture
    number,           // digits, perhaps a percentage
    task_item,        // the class the Markdown renderer gives a task list's items
    task_box,         // and their check boxes
    language,         // "language-..." on code, as fenced code blocks have it
};

struct AllowedAttribute {
    std::string_view element;  // "" on every element
    std::string_view name;
    Value value;
};

// The elements a rendered note keeps: text, lists, tables, pictures, links, folding sections.
constexpr std::string_view kElements[] = {
    "a",      "abbr",  "b",       "bdo",  "blockquote", "br",    "caption", "cite",  "code",
    "dd",     "del",   "details", "dfn",  "div",        "dl",    "dt",      "em",    "figcaption",
    "figure", "h1",    "h2",      "h3",   "h4",         "h5",    "h6",      "hr",    "i",
    "img",    "input", "ins",     "kbd",  "li",         "mark",  "ol",      "p",     "pre",
    "q",      "rp",    "rt",      "ruby", "s",          "samp",  "small",   "span",  "strike",
    "strong", "sub",   "summary", "sup",  "table",      "tbody", "td",      "tfoot", "th",
    "thead",  "time",  "tr",      "tt",   "u",          "ul",    "var",     "wbr",
};

// Elements whose content goes with them: what they hold is code, style or a page of its own,
// not text of the note's.
constexpr std::string_view kDroppedWithContent[] = {
    "script",   "style",    "textarea", "title", "xmp",  "iframe", "noembed",
    "noframes", "noscript", "template", "svg",   "math", "select",
};

constexpr std::string_view kVoidElements[] = {"br", "hr", "img", "input", "wbr"};

constexpr std::array kAttributes{
    AllowedAttribute{"", "align", Value::any},
    AllowedAttribute{"", "title", Value::any},
    AllowedAttribute{"", "lang", Value::any},
    AllowedAttribute{"", "dir", Value::any},
    AllowedAttribute{"a", "href", Value::address},
    AllowedAttribute{"img", "src", Value::picture_address},
    AllowedAttribute{"img", "alt", Value::any},
    AllowedAttribute{"img", "width", Value::number},
    AllowedAttribute{"img", "height", Value::number},
    AllowedAttribute{"td", "colspan", Value::number},
    AllowedAttribute{"td", "rowspan", Value::number},
    AllowedAttribute{"th", "colspan", Value::number},
    AllowedAttribute{"th", "rowspan", Value::number},
    AllowedAttribute{"td", "valign", Value::any},
    AllowedAttribute{"th", "valign", Value::any},
    AllowedAttribute{"ol", "start", Value::number},
    AllowedAttribute{"li", "value", Value::number},
    AllowedAttribute{"li", "class", Value::task_item},
    AllowedAttribute{"details", "open", Value::any},
    AllowedAttribute{"time", "datetime", Value::any},
    AllowedAttribute{"code", "class", Value::language},
    AllowedAttribute{"input", "type", Value::any},  // a check box only: see below
    AllowedAttribute{"input", "class", Value::task_box},
    AllowedAttribute{"input", "checked", Value::any},
    AllowedAttribute{"input", "disabled", Value::any},
};

constexpr std::string_view kLinkSchemes[] = {"http", "https", "mailto", "file"};
constexpr std::string_view kPictureTypes[] = {"image/png", "image/jpeg", "image/gif", "image/webp",
                                              "image/bmp"};

template <typename List>
bool listed(const List& list, std::string_view name) {
    for (std::string_view entry : list)
        if (entry == name) return true;
    return false;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != prefix[i]) return false;
    return true;
}

// A reference to no character (zero, a surrogate, past Unicode) reads as the replacement one.
void append_utf8(std::string& out, std::uint32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    char bytes[6];
    out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(code, bytes)));
}

// The value as the engine would read it: character references decoded. A named reference not
// known here is kept as it stands, and since every "&" is written back escaped, the engine then
// reads it literally too: what is checked is what it gets.
std::string decode_references(std::string_view value) {
    struct Named {
        std::string_view name;
        char text;
    };
    constexpr std::array kNamed{Named{"amp;", '&'}, Named{"lt;", '<'}, Named{"gt;", '>'},
                                Named{"quot;", '"'}, Named{"apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < value.size();) {
        if (value[i] != '&') {
            out += value[i++];
            continue;
        }
        const std::string_view rest = value.substr(i + 1);
        if (!rest.empty() && rest[0] == '#') {
            const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
            std::size_t at = hex ? 2 : 1;
            std::uint32_t code = 0;
            const std::size_t digitsStart = at;
            for (; at < rest.size(); ++at) {
                const char c = rest[at];
                int digit = is_digit(c)                                 ? c - '0'
                            : hex && lower(c) >= 'a' && lower(c) <= 'f' ? lower(c) - 'a' + 10
                                                                        : -1;
                if (digit < 0) break;
                code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + digit;
            }
            if (at > digitsStart) {
                append_utf8(out, code);
                if (at < rest.size() && rest[at] == ';') ++at;
                i += 1 + at;
                continue;
            }
        }
        bool decoded = false;
        for (const Named& named : kNamed) {
            if (rest.substr(0, named.name.size()) == named.name) {
                out += named.text;
                i += 1 + named.name.size();
                decoded = true;
                break;
            }
        }
        if (!decoded) out += value[i++];
    }
    return out;
}

std::string escaped_attribute(std::string_view value) {
    std::string out;
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// The scheme of an address as the engine reads it, lower case; empty for a relative address.
// The engine drops tabs and line ends anywhere in it and spaces and controls around it.
std::string scheme_of(std::string_view address, std::string& cleaned) {
    cleaned.clear();
    for (char c : address)
        if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
    std::size_t start = 0, end = cleaned.size();
    while (start < end && static_cast<unsigned char>(cleaned[start]) <= ' ') ++start;
    while (end > start && static_cast<unsigned char>(cleaned[end - 1]) <= ' ') --end;
    cleaned = cleaned.substr(start, end - start);
    if (cleaned.empty() || !is_alpha(cleaned[0])) return {};
    std::size_t at = 1;
    while (at < cleaned.size() && (is_alpha(cleaned[at]) || is_digit(cleaned[at]) ||
                                   cleaned[at] == '+' || cleaned[at] == '-' || cleaned[at] == '.'))
        ++at;
    if (at >= cleaned.size() || cleaned[at] != ':') return {};
    return lowered(cleaned.substr(0, at));
}

bool value_allowed(Value kind, const std::string& value) {
    switch (kind) {
    case Value::any: return true;
    case Value::address:
    case Value::picture_address: {
        std::string cleaned;
        const std::string scheme = scheme_of(value, cleaned);
        if (scheme.empty() || listed(kLinkSchemes, scheme)) return true;
        if (kind != Value::picture_address || scheme != "data") return false;
        const std::string type = lowered(cleaned.substr(5, cleaned.find_first_of(";,", 5) - 5));
        return listed(kPictureTypes, type);
    }
    case Value::number: {
        std::size_t digits = 0;
        while (digits < value.size() && is_digit(value[digits])) ++digits;
        return digits > 0 &&
               (digits == value.size() || (digits + 1 == value.size() && value[digits] == '%'));
    }
    case Value::task_item: return value == "task-list-item";
    case Value::task_box: return value == "task-list-item-checkbox";
    case Value::language: {
        if (!value.starts_with("language-") || value.size() == 9) return false;
        for (char c : std::string_view(value).substr(9))
            if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '_' && c != '+' && c != '#' &&
                c != '.')
                return false;
        return true;
    }
    }
    return false;
}

const AllowedAttribute* allowed_attribute(std::string_view element, std::string_view name) {
    for (const AllowedAttribute& entry : kAttributes)
        if (entry.name == name && (entry.element.empty() || entry.element == element))
            return &entry;
    return nullptr;
}

struct Attribute {
    std::string name;   // lower case
    std::string value;  // references decoded
};

struct Tag {
    bool closing = false;
    std::string name;  // lower case
    std::vector<Attribute> attributes;
};

// Reads a tag whose name starts at `at`, as the engine's tokenizer does; the position after its
// ">", or npos when the text ends inside it (the engine then drops the tag).
std::size_t read_tag(std::string_view in, std::size_t at, Tag& tag) {
    const std::size_t n = in.size();
    const std::size_t nameStart = at;
    while (at < n && !is_space(in[at]) && in[at] != '/' && in[at] != '>') ++at;
    tag.name = lowered(in.substr(nameStart, at - nameStart));
    for (;;) {
        while (at < n && (is_space(in[at]) || in[at] == '/')) ++at;
        if (at >= n) return std::string_view::npos;
        if (in[at] == '>') return at + 1;
        const std::size_t attrStart = at++;  // a leading "=" belongs to the name
        while (at < n && !is_space(in[at]) && in[at] != '/' && in[at] != '>' && in[at] != '=') ++at;
        Attribute attribute{lowered(in.substr(attrStart, at - attrStart)), {}};
        while (at < n && is_space(in[at])) ++at;
        if (at < n && in[at] == '=') {
            ++at;
            while (at < n && is_space(in[at])) ++at;
            if (at >= n) return std::string_view::npos;
            if (in[at] == '"' || in[at] == '\'') {
                const std::size_t close = in.find(in[at], at + 1);
                if (close == std::string_view::npos) return std::string_view::npos;
                attribute.value = decode_references(in.substr(at + 1, close - at - 1));
                at = close + 1;
            } else {
                const std::size_t valueStart = at;
                while (at < n && !is_space(in[at]) && in[at] != '>') ++at;
                attribute.value = decode_references(in.substr(valueStart, at - valueStart));
            }
        }
        tag.attributes.push_back(std::move(attribute));
    }
}

// Where "</name" next starts, in any case; npos when it never does.
std::size_t find_end_tag(std::string_view in, std::size_t from, std::string_view name) {
    for (std::size_t at = in.find("</", from); at != std::string_view::npos;
         at = in.find("</", at + 2)) {
        if (starts_with_nocase(in.substr(at + 2), name)) return at;
    }
    return std::string_view::npos;
}

void write_tag(const Tag& tag, std::string& out) {
    if (tag.closing) {
        if (!listed(kVoidElements, tag.name)) out += "</" + tag.name + ">";
        return;
    }
    std::vector<const Attribute*> kept;
    for (const Attribute& attribute : tag.attributes) {
        const AllowedAttribute* allowed = allowed_attribute(tag.name, attribute.name);
        if (!allowed || !value_allowed(allowed->value, attribute.value)) continue;
        bool seen = false;  // the engine takes the first of an attribute given twice
        for (const Attribute* earlier : kept) seen = seen || earlier->name == attribute.name;
        if (!seen) kept.push_back(&attribute);
    }
    if (tag.name == "input") {
        // A check box of a task list, which no one can change; no other kind of field.
        bool checkbox = false, disabled = false;
        for (const Attribute* attribute : kept) {
            checkbox =
                checkbox || (attribute->name == "type" && lowered(attribute->value) == "checkbox");
            disabled = disabled || attribute->name == "disabled";
        }
        if (!checkbox) return;
        if (!disabled) {
            static const Attribute kDisabled{"disabled", {}};
            kept.push_back(&kDisabled);
        }
    }
    out += "<" + tag.name;
    for (const Attribute* attribute : kept) {
        out += " " + attribute->name;
        if (!attribute->value.empty()) out += "=\"" + escaped_attribute(attribute->value) + "\"";
    }
    out += ">";
}

}  // namespace

std::string sanitize_html(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    const std::size_t n = in.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t open = in.find('<', i);
        if (open == std::string_view::npos) {
            out.append(in.substr(i));
            break;
        }
        out.append(in.substr(i, open - i));
        i = open;
        const std::string_view rest = in.substr(i);
        if (rest.starts_with("<!--")) {
            const std::size_t end = in.find("-->", i + 4);
            i = end == std::string_view::npos ? n : end + 3;
            continue;
        }
        const bool closing = rest.size() > 1 && rest[1] == '/';
        const std::size_t nameStart = i + (closing ? 2 : 1);
        if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?' ||
                                (closing && (nameStart >= n || !is_alpha(in[nameStart]))))) {
            // A declaration, a processing instruction or a stray "</": up to the next ">".
            const std::size_t end = in.find('>', i + 1);
            i = end == std::string_view::npos ? n : end + 1;
            continue;
        }
        if (nameStart >= n || !is_alpha(in[nameStart])) {
            out += "&lt;";
            ++i;
            continue;
        }
        Tag tag;
        tag.closing = closing;
        const std::size_t end = read_tag(in, nameStart, tag);
        if (end == std::string_view::npos) break;  // the rest is inside an unfinished tag
        i = end;
        if (!closing && listed(kDroppedWithContent, tag.name)) {
            const std::size_t close = find_end_tag(in, i, tag.name);
            i = close == std::string_view::npos ? n : close;
            continue;
        }
        if (listed(kElements, tag.name)) write_tag(tag, out);
    }
    return out;
}

}  // namespace qm
