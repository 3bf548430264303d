#include "previews/markdown/FrontMatter.h"

#include <algorithm>

namespace qm {
namespace {

// A front matter longer than this is taken for a note that opens with a rule.
constexpr std::size_t kMaxLines = 400;

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) return {};
    const std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

std::size_t indent_of(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
    return n;
}

// The text up to a "#" that starts a comment: one outside quotes, after a blank or at the start.
std::string_view without_comment(std::string_view text) {
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == '\\' && quote == '"')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
            return trimmed(text.substr(0, i));
        }
    }
    return trimmed(text);
}

// A quoted scalar without its quotes, its escapes read; any other text as it stands.
std::string unquoted(std::string_view text) {
    text = trimmed(text);
    if (text.size() < 2) return std::string(text);
    const char quote = text.front();
    if ((quote != '"' && quote != '\'') || text.back() != quote) return std::string(text);
    std::string out;
    const std::string_view inner = text.substr(1, text.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (quote == '\'' && c == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') {
            out += '\'';
            ++i;
        } else if (quote == '"' && c == '\\' && i + 1 < inner.size()) {
            const char e = inner[++i];
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            out += c;
        }
    }
    return out;
}

// "[a, 'b', c]" as "a, b, c"; commas inside quotes stay.
std::string flow_list(std::string_view text) {
    const std::string_view inner = trimmed(text.substr(1, text.size() - 2));
    std::string out;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= inner.size(); ++i) {
        const char c = i < inner.size() ? inner[i] : ',';
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ',' || i == inner.size()) {
            const std::string item = unquoted(inner.substr(start, i - start));
            if (!item.empty()) out += (out.empty() ? "" : ", ") + item;
            start = i + 1;
        }
    }
    return out;
}

std::string scalar(std::string_view text) {
    text = without_comment(text);
    if (text.size() >= 2 && ((text.front() == '[' && text.back() == ']') ||
                             (text.front() == '{' && text.back() == '}')))
        return flow_list(text);
    return unquoted(text);
}

void join(std::string& to, const std::string& item, const char* separator) {
    if (item.empty()) return;
    if (!to.empty()) to += separator;
    to += item;
}

// YAML as notes write it: "key: value" at the top level, with lists ("- item"), nested maps and
// blocks of text ("|", ">") indented under a key.
std::vector<std::pair<std::string, std::string>> yaml_fields(
    const std::vector<std::string_view>& lines) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (indent_of(line) > 0 || trimmed(line).empty() || trimmed(line)[0] == '#') continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string key = unquoted(line.substr(0, colon));
        const std::string_view rest = without_comment(line.substr(colon + 1));
        // What is indented under the key belongs to it.
        std::size_t last = i;
        while (last + 1 < lines.size() &&
               (indent_of(lines[last + 1]) > 0 || trimmed(lines[last + 1]).empty() ||
                trimmed(lines[last + 1]).starts_with("- ") || trimmed(lines[last + 1]) == "-"))
            ++last;
        std::string value;
        if (rest.starts_with('|') || rest.starts_with('>')) {
            const char* separator = rest.starts_with('|') ? "\n" : " ";
            for (std::size_t j = i + 1; j <= last; ++j)
                join(value, std::string(trimmed(lines[j])), separator);
        } else if (!rest.empty()) {
            value = scalar(rest);
            // A plain scalar may go on over indented lines.
            for (std::size_t j = i + 1; j <= last; ++j)
                join(value, std::string(trimmed(lines[j])), " ");
        } else {
            for (std::size_t j = i + 1; j <= last; ++j) {
                std::string_view item = trimmed(lines[j]);
                if (item.empty() || item[0] == '#') continue;
                if (item.starts_with('-')) item = trimmed(item.substr(1));
                const std::size_t itemColon = item.find(": ");
                if (itemColon != std::string_view::npos && item[0] != '"' && item[0] != '\'')
                    join(value,
                         unquoted(item.substr(0, itemColon)) + ": " +
                             scalar(item.substr(itemColon + 2)),
                         ", ");
                else
                    join(value, scalar(item), ", ");
            }
        }
        fields.emplace_back(std::move(key), std::move(value));
        i = last;
    }
    return fields;
}

// TOML as notes write it: "key = value", tables ("[author]") whose keys are named under them,
// arrays, strings of one or of several lines.
std::vector<std::pair<std::string, std::string>> toml_fields(
    const std::vector<std::string_view>& lines) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::string table;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = without_comment(lines[i]);
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']') {
            table = std::string(trimmed(line.substr(
                line.starts_with("[[") ? 2 : 1, line.size() - (line.starts_with("[[") ? 4 : 2))));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string key = unquoted(line.substr(0, equals));
        if (!table.empty()) key = table + "." + key;
        std::string_view rest = trimmed(lines[i].substr(lines[i].find('=') + 1));
        std::string value;
        for (const char* fence : {"\"\"\"", "'''"}) {
            if (!rest.starts_with(fence)) continue;
            // A string of several lines, up to its closing quotes.
            std::string text(rest.substr(3));
            std::size_t close = text.find(fence);
            while (close == std::string::npos && i + 1 < lines.size()) {
                text += "\n";
                text += lines[++i];
                close = text.find(fence);
            }
            text.resize(std::min(close, text.size()));
            // A line break right after the opening quotes is no part of the string.
            if (text.starts_with('\n')) text.erase(0, 1);
            value = std::string(trimmed(text));
            break;
        }
        if (value.empty()) {
            rest = without_comment(rest);
            if (rest.starts_with('[')) {
                // An array may go on over lines, up to its closing bracket.
                std::string text(rest);
                while (text.back() != ']' && i + 1 < lines.size())
                    text += " " + std::string(without_comment(lines[++i]));
                value = text.back() == ']' ? flow_list(text) : text;
            } else {
                value = scalar(rest);
            }
        }
        fields.emplace_back(std::move(key), std::move(value));
    }
    return fields;
}

}  // namespace

std::optional<FrontMatter> read_front_matter(std::string_view text) {
    const std::size_t mark = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    text.remove_prefix(mark);
    const std::size_t firstEnd = text.find('\n');
    if (firstEnd == std::string_view::npos) return std::nullopt;
    std::string_view first = text.substr(0, firstEnd);
    while (!first.empty() && (first.back() == ' ' || first.back() == '\t' || first.back() == '\r'))
        first.remove_suffix(1);
    const bool yaml = first == "---";
    if (!yaml && first != "+++") return std::nullopt;
    std::vector<std::string_view> lines;
    for (std::size_t at = firstEnd + 1; at <= text.size() && lines.size() <= kMaxLines;) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view closing = trimmed(line);
        if (closing == first || (yaml && closing == "...")) {
            // Nothing between the lines: a rule, then more rules.
            if (lines.empty()) return std::nullopt;
            FrontMatter matter;
            matter.fields = yaml ? yaml_fields(lines) : toml_fields(lines);
            if (matter.fields.empty()) return std::nullopt;
            matter.body_start = mark + std::min(end + 1, text.size());
            return matter;
        }
        lines.push_back(line);
        if (end == text.size()) break;
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace qm
