/*
 * Lays JSON out as indented, coloured HTML, and finds the first place where a text stops being
 * JSON. The two passes are separate: pretty_json_html() only follows brackets, commas and quotes
 * and accepts faulty input, while find_json_break() checks the grammar with a state for what may
 * come next. Both keep the open brackets in a vector, so deep nesting cannot exhaust the call
 * stack. A fault's offset goes through break_at() to become a line and column, which
 * json_break_text() puts into a message.
 */
#include "previews/text/JsonLayout.h"

#include "previews/PageHtml.h"

#include <vector>

namespace qm {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The end of the number at `i`, or `i` when there is none there (RFC 8259's grammar).
std::size_t number_end(std::string_view json, std::size_t i) {
    const std::size_t start = i;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < json.size() && is_digit(json[i])) ++i;
        return i > from;
    };
    if (i < json.size() && json[i] == '-') ++i;
    // A leading 0 ends the whole part, so "01" is read as 0 and the caller then meets the 1 where
    // a comma or bracket should be.
    if (i < json.size() && json[i] == '0') {
        ++i;
    } else if (!digits()) {
        return start;
    }
    if (i < json.size() && json[i] == '.') {
        ++i;
        if (!digits()) return start;
    }
    if (i < json.size() && (json[i] == 'e' || json[i] == 'E')) {
        ++i;
        if (i < json.size() && (json[i] == '+' || json[i] == '-')) ++i;
        if (!digits()) return start;
    }
    return i;
}

// Where the string opening at `i` ends (past its closing quote); the place of a fault in it, or
// the text's end when it is not closed, with `closed` false.
std::size_t string_end(std::string_view json, std::size_t i, bool& closed) {
    closed = false;
    for (++i; i < json.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(json[i]);
        if (c == '"') {
            closed = true;
            return i + 1;
        }
        // Control characters, a raw line break among them, must be escaped inside a string, so the
        // fault is at the character itself.
        if (c < 0x20) return i;
        if (c != '\\') continue;
        if (++i >= json.size()) return i;
        const char e = json[i];
        if (e == 'u') {
            for (int k = 1; k <= 4; ++k) {
                // Returning the text's size tells the caller that the string was cut off; a
                // smaller result with `closed` false is a fault at that place.
                if (i + k >= json.size()) return json.size();
                if (!is_hex(json[i + k])) return i + k;
            }
            // Stops on the last hex digit; the loop's own ++i steps past it.
            i += 4;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
            return i;
        }
    }
    return i;
}

JsonBreak break_at(std::string_view json, std::size_t offset, bool at_end) {
    JsonBreak broken;
    broken.offset = offset;
    broken.at_end = at_end;
    for (std::size_t i = 0; i < offset && i < json.size(); ++i) {
        if (json[i] == '\n') {
            ++broken.line;
            // Bytes of the form 10xxxxxx continue a UTF-8 character and add no column: after a
            // line break, a fault behind one three-byte character is at column 2, not 4.
            broken.column = 1;
        } else if ((static_cast<unsigned char>(json[i]) & 0xC0) != 0x80) {
            ++broken.column;
        }
    }
    return broken;
}

}  // namespace

std::string pretty_json_html(std::string_view json) {
    std::string out;
    out.reserve(json.size() + json.size() / 2);
    std::vector<char> open;  // '{' or '[' for each level
    bool expectKey = false, lineStart = false;
    auto newline = [&] {
        // Below this depth everything runs on in one line. Without a limit the indent grows with
        // the square of the depth: a thousand nested arrays would need about a million spaces on
        // the way in.
        if (open.size() > kJsonIndentLevels) return;
        out += '\n';
        out.append(open.size() * 2, ' ');
    };
    std::size_t i = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (is_blank(c)) {
            ++i;
            continue;
        }
        // The line break waits for the next token, so a text that ends after a bracket or comma
        // gets no empty indented line.
        if (lineStart) {
            newline();
            lineStart = false;
        }
        if (c == '{' || c == '[') {
            // An empty object or array stays on its line.
            std::size_t next = i + 1;
            while (next < json.size() && is_blank(json[next])) ++next;
            const char close = c == '{' ? '}' : ']';
            if (next < json.size() && json[next] == close) {
                out += c;
                out += close;
                i = next + 1;
                continue;
            }
            out += c;
            open.push_back(c);
            expectKey = c == '{';
            lineStart = true;
            ++i;
        } else if (c == '}' || c == ']') {
            // Popped before newline(), so the closing bracket is indented like the line its
            // opening one stands on. The check lets a stray bracket through without popping an
            // empty list.
            if (!open.empty()) open.pop_back();
            newline();
            out += c;
            expectKey = false;
            ++i;
        } else if (c == ',') {
            out += ',';
            // After a comma the enclosing bracket tells whether the next string is a key; inside
            // an array it is a value.
            expectKey = !open.empty() && open.back() == '{';
            lineStart = true;
            ++i;
        } else if (c == ':') {
            out += ": ";
            expectKey = false;
            ++i;
        } else if (c == '"') {
            std::size_t end = i + 1;
            while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
            // Takes in the closing quote. An unclosed string, or a backslash as the last
            // character, would carry `end` past the text, hence the limit.
            end = std::min(end + 1, json.size());
            out += expectKey ? "<span class=\"k\">" : "<span class=\"s\">";
            out += escape_html(std::string(json.substr(i, end - i)));
            out += "</span>";
            i = end;
        } else {
            // Numbers, true, false, null and any stray characters come here. Blanks, punctuation
            // and quotes were handled above, so the token has at least one character and the loop
            // moves on.
            std::size_t end = json.find_first_of(" \n\r\t,:{}[]\"", i);
            if (end == std::string::npos) end = json.size();
            out += "<span class=\"n\">";
            out += escape_html(std::string(json.substr(i, end - i)));
            out += "</span>";
            i = end;
        }
    }
    return out;
}

std::optional<JsonBreak> find_json_break(std::string_view json, bool whole) {
    // What may come next; the levels open are kept in a list, never on the call stack.
    enum class Next { value, first_value, first_key, key, colon, after_value };
    std::vector<char> open;
    // In {"a":1,} the states run first_key, colon, value, after_value, key; the brace at offset 7
    // is then refused, since only first_key lets an object close.
    Next next = Next::value;
    bool done = false;  // the top value is complete
    std::size_t i = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (is_blank(c)) {
            ++i;
            continue;
        }
        // Only blanks may follow the complete top value.
        if (done) return break_at(json, i, false);
        switch (next) {
        case Next::colon:
            if (c != ':') return break_at(json, i, false);
            next = Next::value;
            ++i;
            continue;
        case Next::after_value:
            if (c == ',' && !open.empty()) {
                next = open.back() == '{' ? Next::key : Next::value;
            } else if ((c == '}' || c == ']') && !open.empty() &&
                       c == (open.back() == '{' ? '}' : ']')) {
                open.pop_back();
                done = open.empty();
            } else {
                return break_at(json, i, false);
            }
            ++i;
            continue;
        case Next::first_key:
        case Next::key:
            if (c == '}' && next == Next::first_key) {
                open.pop_back();
                done = open.empty();
                next = Next::after_value;
                ++i;
                continue;
            }
            if (c != '"') return break_at(json, i, false);
            break;
        case Next::first_value:
            if (c == ']') {
                open.pop_back();
                done = open.empty();
                next = Next::after_value;
                ++i;
                continue;
            }
            break;
        case Next::value: break;
        }
        // A key, or a value.
        const bool key = next == Next::first_key || next == Next::key;
        if (c == '"') {
            bool closed = false;
            const std::size_t end = string_end(json, i, closed);
            if (!closed) {
                // Leaves the loop, not the function: the text ended inside a token, and whether
                // that counts as a break is decided by `whole` at the end. The word and number
                // cases below do the same.
                if (end >= json.size()) break;
                return break_at(json, end, false);
            }
            i = end;
        } else if (c == '{' || c == '[') {
            open.push_back(c);
            next = c == '{' ? Next::first_key : Next::first_value;
            ++i;
            continue;
        } else if (c == 't' || c == 'f' || c == 'n') {
            const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
            const std::string_view here = json.substr(i, word.size());
            if (here != word) {
                // "nul" at the very end may be a null cut short, while "nulx" is wrong wherever it
                // stands and is reported at its first letter.
                if (i + here.size() == json.size() && word.substr(0, here.size()) == here) break;
                return break_at(json, i, false);
            }
            // What follows the word is not looked at here: in "truex" the next turn reports the x.
            i += word.size();
        } else {
            const std::size_t end = number_end(json, i);
            if (end == i) {
                // A number cut off by the end of the text ("-", "1.", "2e") is not yet wrong.
                std::size_t j = i;
                while (j < json.size() &&
                       std::string_view("+-.eE0123456789").find(json[j]) != std::string_view::npos)
                    ++j;
                if (j == json.size() && j > i) break;
                return break_at(json, i, false);
            }
            i = end;
        }
        if (key) {
            next = Next::colon;
        } else {
            next = Next::after_value;
            // With no level open, the value just read was the top one.
            done = open.empty();
        }
    }
    // A text known to be only a part may stop anywhere without being broken. A whole one must have
    // completed its top value, so an empty text is a break too.
    if (!whole || done) return std::nullopt;
    return break_at(json, json.size(), true);
}

std::string json_break_text(const JsonBreak& broken) {
    const std::string where =
        std::to_string(broken.line) + " 行目、" + std::to_string(broken.column) + " 文字目";
    if (broken.at_end) return "この JSON は途中で終わっています（" + where + "）。";
    // The wording says that the part before the break is shown laid out and the rest as it is, so
    // it has to change along with that display.
    return "この JSON は " + where +
           "で壊れています。そこまでを整えて表示し、残りはそのまま表示します。";
}

}  // namespace qm
