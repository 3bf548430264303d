/*
 * Builds one HTML page from a zip-packed book: its title, a contents list and the opening
 * chapters. read_book pulls the usable entries into a map from name to bytes, and later lookups go
 * to that map, with resolve turning each href into one of its keys. book_page walks from the
 * container to the package, its manifest and its reading order, then extracts, unwraps, cleans and
 * fills each chapter. next_tag is the lenient reader beneath the package lookups and the
 * rewriting. An unreadable zip, container or package throws, while a missing chapter, picture or
 * contents list only leaves the page shorter.
 */
#include "previews/documents/BookPage.h"

#include "base/GHandles.h"
#include "base/Text.h"
#include "previews/HtmlSanitizer.h"
#include "previews/PageHtml.h"

#include <archive.h>
#include <archive_entry.h>
#include <glib.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace qm {
namespace {

// Pictures come inlined in the page itself; nothing else loads and nothing runs.
constexpr const char* kPolicy = "default-src 'none'; img-src data:; style-src 'unsafe-inline'";
constexpr const char* kStyle = R"css(
:root { color-scheme: light dark; }
body { margin: 0; padding: 16px 28px; font-family: "Noto Serif CJK JP", "Noto Sans CJK JP",
  "IPAPMincho", serif; font-size: 15px; line-height: 1.8; }
h1.book { font-size: 20px; margin: 0 0 12px; }
nav.contents { font-size: 13px; border-bottom: 1px solid #8888; margin-bottom: 16px; }
nav.contents h2 { font-size: 14px; margin: 0 0 4px; }
img { max-width: 100%; height: auto; }
)css";
// Chapters taken from the start of the reading order until there is text to read: the first is
// often only the cover.
constexpr int kChaptersShown = 3;
// Counted by plain_text in bytes without whitespace, so about 66 Japanese characters at three
// UTF-8 bytes each. It is tested before a chapter is added, so the chapter that crosses it is
// still shown whole.
constexpr std::size_t kChapterText = 200;

using Entries = std::map<std::string, std::string>;
using Attributes = std::map<std::string, std::string>;

bool is_text_entry(std::string_view name) {
    // The copy gives GLib the terminated string that a length of -1 asks for. Only ASCII letters
    // are lowered, which is enough to match "COVER.XHTML" by its suffix.
    GCharPtr lowered(g_ascii_strdown(std::string(name).c_str(), -1));
    const std::string_view lower = lowered.get();
    for (std::string_view suffix : {".xml", ".opf", ".ncx", ".xhtml", ".html", ".htm"})
        if (lower.ends_with(suffix)) return true;
    return false;
}

bool is_picture_entry(std::string_view name) {
    GCharPtr lowered(g_ascii_strdown(std::string(name).c_str(), -1));
    const std::string_view lower = lowered.get();
    for (std::string_view suffix : {".png", ".jpg", ".jpeg", ".gif", ".webp"})
        if (lower.ends_with(suffix)) return true;
    return false;
}

// The entries a page can be made of, each read no further than its cap: a larger one, or one
// past the entry count or the total, is left unread.
Entries read_book(const std::string& path) {
    // The deleter frees the reader on every way out, the throw below included.
    std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK)
        throw std::runtime_error("not a zip");
    Entries entries;
    std::size_t kept = 0;
    archive_entry* entry = nullptr;
    // Each header counts towards the limit, also those skipped below, so an archive of countless
    // useless entries ends too.
    for (std::size_t count = 0; count < kBookEntries; ++count) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        // Warnings are let through, since the entry is still usable; only the statuses worse than
        // ARCHIVE_WARN stop the reading.
        if (status < ARCHIVE_WARN) break;  // what was read so far may still make a page
        const char* raw = archive_entry_pathname(entry);
        if (!raw || archive_entry_filetype(entry) != AE_IFREG) continue;
        const std::string name = raw;
        // A cap of 0 marks an entry that is neither text nor picture, such as a font or a style
        // sheet, and it is skipped without reading its data.
        const std::size_t cap = is_text_entry(name)      ? kBookTextBytes
                                : is_picture_entry(name) ? kBookPictureBytes
                                                         : 0;
        // With two entries of one name, the first one kept stands.
        if (cap == 0 || entries.count(name)) continue;
        // This only saves work: the header may give no size, or a wrong one, so the loop below
        // measures what is really unpacked. A negative size turns huge in the cast and is skipped
        // as well.
        if (archive_entry_size_is_set(entry) &&
            static_cast<std::uint64_t>(archive_entry_size(entry)) > cap)
            continue;
        std::string data;
        char buffer[64 * 1024];
        la_ssize_t got = 0;
        while ((got = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0) {
            data.append(buffer, static_cast<std::size_t>(got));
            // Checked after each block, so an entry overshoots its limit by at most one buffer of
            // 64 KiB, however far it would unpack.
            if (data.size() > cap || kept + data.size() > kBookReadBytes) break;
        }
        // A damaged or oversized entry is dropped whole, never kept cut short, and the next header
        // is tried. Passing the total ends the reading instead, with the entries already kept
        // still returned.
        if (got < 0 || data.size() > cap) continue;
        if (kept + data.size() > kBookReadBytes) break;
        kept += data.size();
        entries.emplace(name, std::move(data));
    }
    return entries;
}

bool name_char(char c) {
    return g_ascii_isalnum(c) || c == ':' || c == '-' || c == '_' || c == '.';
}

// Undoes the five named entities of XML in a single pass, so "&amp;lt;" becomes "&lt;" and not
// "<". Other references, such as "&#160;", and a bare "&" stay as written.
std::string decode_entities(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const std::size_t end = text.find(';', i);
            const std::string_view name =
                end == std::string_view::npos ? "" : text.substr(i + 1, end - i - 1);
            const char* plain = name == "amp"    ? "&"
                                : name == "lt"   ? "<"
                                : name == "gt"   ? ">"
                                : name == "quot" ? "\""
                                : name == "apos" ? "'"
                                                 : nullptr;
            if (plain) {
                out += plain;
                // Leaves i on the ";", which the loop's own step then passes.
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The local name of a tag's name: "opf:item" is "item".
std::string_view local_name(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

struct Tag {
    // Offsets into the text given to next_tag, so they hold only for that same, unchanged text.
    std::size_t start = 0, end = 0;    // from its "<" to past its ">"
    std::size_t attributes_start = 0;  // where its attributes begin
    std::string name;                  // lower case, without a prefix
    Attributes attributes;             // by lower-case local name
    // The raw span of the value, without its quotes and before entities are decoded, so that a
    // caller can replace exactly those bytes. An attribute without "=" is in attributes but not
    // here.
    std::map<std::string, std::pair<std::size_t, std::size_t>> values;  // where each stands
};

// The next start tag at or after `from`, read leniently: quotes are honoured, nothing else is
// checked, for what it finds is either looked up in the book or cleaned afterwards.
bool next_tag(std::string_view text, std::size_t from, Tag& tag) {
    for (std::size_t at = text.find('<', from); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        std::size_t i = at + 1;
        while (i < text.size() && name_char(text[i])) ++i;
        // No name follows the "<", as in "</p>", "<!--" or "<?xml", so the search moves on to the
        // next one.
        if (i == at + 1) continue;
        // Clears what an earlier call left, since callers pass the same Tag again and again.
        tag = Tag{};
        tag.start = at;
        GCharPtr lowered(g_ascii_strdown(std::string(text.substr(at + 1, i - at - 1)).c_str(), -1));
        tag.name = std::string(local_name(lowered.get()));
        tag.attributes_start = i;
        while (i < text.size() && text[i] != '>') {
            if (g_ascii_isspace(text[i]) || text[i] == '/') {
                ++i;
                continue;
            }
            const std::size_t nameStart = i;
            // Stops at "/" too, so that "<br/>" yields no attribute. The prefix goes afterwards,
            // which makes "xlink:href" and "href" the same key.
            while (i < text.size() && !g_ascii_isspace(text[i]) && text[i] != '=' &&
                   text[i] != '>' && text[i] != '/')
                ++i;
            GCharPtr attribute(
                g_ascii_strdown(std::string(text.substr(nameStart, i - nameStart)).c_str(), -1));
            const std::string key(local_name(attribute.get()));
            while (i < text.size() && g_ascii_isspace(text[i])) ++i;
            if (i >= text.size() || text[i] != '=') {
                if (i == nameStart) ++i;
                if (!key.empty()) tag.attributes.emplace(key, std::string());  // `<a href>`
                continue;
            }
            ++i;
            while (i < text.size() && g_ascii_isspace(text[i])) ++i;
            std::size_t valueStart = i, valueEnd = i;
            if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                // Inside quotes a ">" is part of the value: alt="a>b" does not end the tag. A
                // quote left open takes the rest of the text, and the tag then ends where the text
                // does.
                const char quote = text[i];
                valueStart = i + 1;
                valueEnd = text.find(quote, valueStart);
                if (valueEnd == std::string_view::npos) valueEnd = text.size();
                i = valueEnd + 1;
            } else {
                while (i < text.size() && !g_ascii_isspace(text[i]) && text[i] != '>') ++i;
                valueEnd = i;
            }
            tag.attributes[key] = decode_entities(text.substr(valueStart, valueEnd - valueStart));
            tag.values[key] = {valueStart, valueEnd};
        }
        tag.end = i < text.size() ? i + 1 : text.size();
        return true;
    }
    return false;
}

// Gives the attributes of matching tags in document order, which the reading order relies on. The
// name must be lower case and without a prefix, as next_tag leaves it: "item" also finds
// "opf:item".
std::vector<Attributes> tags_named(std::string_view text, std::string_view name) {
    std::vector<Attributes> found;
    Tag tag;
    for (std::size_t at = 0; next_tag(text, at, tag); at = tag.end) {
        if (tag.name == name) found.push_back(tag.attributes);
    }
    return found;
}

// `href` of a document in folder `base` ("OEBPS/"), as an entry's name: escapes undone, dots
// followed, and nothing that climbs out of the book.
std::string resolve(const std::string& base, const std::string& href) {
    std::string path = href.substr(0, href.find_first_of("?#"));
    // A link to a place in the same document ("#note") is empty by now, and a colon means a scheme
    // such as "http:". The empty result matches no entry, since read_book keeps only names with a
    // known suffix, so callers can look it up without a check.
    if (path.empty() || path.find(':') != std::string::npos || path.starts_with("/")) return {};
    // Unescaped before the dots are followed, so that "%2e%2e/" climbs just as "../" does. A
    // malformed escape gives null and so no name.
    GCharPtr plain(g_uri_unescape_string(path.c_str(), nullptr));
    if (!plain) return {};
    std::vector<std::string> parts;
    const std::string joined = base + plain.get();
    std::size_t at = 0;
    // With base "OEBPS/text/" and href "../img/a.png" the parts grow to OEBPS, text; ".." takes
    // text away; img and a.png follow, giving "OEBPS/img/a.png". Empty parts and "." add nothing.
    while (at <= joined.size()) {
        std::size_t slash = joined.find('/', at);
        if (slash == std::string::npos) slash = joined.size();
        const std::string part = joined.substr(at, slash - at);
        if (part == "..") {
            // One step above the book's root voids the whole path, even if later parts would come
            // back down.
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string name;
    for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
    return name;
}

std::string folder_of(const std::string& name) {
    // The slash is kept, since resolve joins folder and href directly: "OEBPS/content.opf" gives
    // "OEBPS/", and a file at the root gives "".
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The type a picture's own bytes say, for the bitmap kinds a page may inline.
const char* picture_type(const std::string& bytes) {
    // The entry's suffix has no say here: a PNG stored as "cover.jpg" is still labelled image/png,
    // and bytes of an unknown kind give null, so they are not inlined.
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
    if (bytes.starts_with("\xff\xd8\xff")) return "image/jpeg";
    if (bytes.starts_with("GIF8")) return "image/gif";
    // Bytes 4 to 7 of a RIFF file hold its length, so the kind is read at 8. The size test keeps
    // that comparison within the data.
    if (bytes.size() > 12 && bytes.starts_with("RIFF") && bytes.compare(8, 4, "WEBP") == 0)
        return "image/webp";
    return nullptr;
}

// Between a document's <body> and </body>, or all of it.
std::string body_of(const std::string& xhtml) {
    Tag tag;
    for (std::size_t at = 0; next_tag(xhtml, at, tag); at = tag.end) {
        if (tag.name != "body") continue;
        // The last closing tag counts. If there is none after the opening tag, the body runs to
        // the end of the document.
        std::size_t end = xhtml.rfind("</body");
        if (end == std::string::npos || end < tag.end) end = xhtml.size();
        return xhtml.substr(tag.end, end - tag.end);
    }
    return xhtml;
}

// The cleaned chapter with its pictures inlined from the book (a picture outside it, or too
// large, loses its address) and its links within the book dropped: they would lead to files
// beside the book, not to its chapters. Read after cleaning, where every tag is one the cleaner
// wrote, so that what is read here is what the engine reads.
std::string with_book_pictures(const std::string& html, const std::string& folder,
                               const Entries& entries, std::size_t& inlined) {
    std::string out;
    // Everything before this offset is already in out. Each change copies the untouched stretch up
    // to it, adds the new piece and moves the offset past the old one.
    std::size_t copied = 0;
    Tag tag;
    for (std::size_t at = 0; next_tag(html, at, tag); at = tag.end) {
        if (tag.name == "a") {
            const auto href = tag.attributes.find("href");
            // Web and mail links, and anchors without an address, stay exactly as the cleaner
            // wrote them.
            if (href == tag.attributes.end() || href->second.starts_with("http://") ||
                href->second.starts_with("https://") || href->second.starts_with("mailto:"))
                continue;
            // A bare tag takes the old one's place rather than nothing, so the "</a>" further on
            // keeps its partner.
            out += html.substr(copied, tag.start - copied) + "<a>";
            copied = tag.end;
            continue;
        }
        const auto value = tag.values.find("src");
        if (tag.name != "img" || value == tag.values.end()) continue;
        std::string replacement;
        const auto picture = entries.find(resolve(folder, tag.attributes["src"]));
        const char* type = picture == entries.end() ? nullptr : picture_type(picture->second);
        // The total is the caller's and runs across all chapters. It counts the picture's own
        // bytes, and base64 makes them about a third longer in the page: 3 bytes become 4
        // characters.
        if (type && inlined + picture->second.size() <= kBookPicturesShown) {
            inlined += picture->second.size();
            GCharPtr encoded(g_base64_encode(
                reinterpret_cast<const guchar*>(picture->second.data()), picture->second.size()));
            replacement = std::string("data:") + type + ";base64," + encoded.get();
        }
        // Only the span between the quotes is swapped, so the quotes and the other attributes
        // stay. Without a usable picture the replacement is empty and the address is simply gone.
        out += html.substr(copied, value->second.first - copied);
        out += replacement;
        copied = value->second.second;
    }
    out += html.substr(copied);
    return out;
}

// An <svg> holding a picture becomes that picture, since the cleaner drops svg with its content:
// <svg><image xlink:href="cover.jpg"/></svg> is how books draw their covers.
std::string unwrap_svg_pictures(const std::string& html) {
    std::string out;
    std::size_t copied = 0;
    Tag tag;
    for (std::size_t at = 0; next_tag(html, at, tag); at = tag.end) {
        if (tag.name != "svg") continue;
        const std::size_t close = html.find("</svg", tag.end);
        // An svg that never closes is left as it is, along with all that follows it.
        if (close == std::string::npos) break;
        Tag inner;
        // The first image with an address stands for the whole drawing; an svg without one is left
        // untouched.
        for (std::size_t i = tag.end; next_tag(html, i, inner) && inner.start < close;
             i = inner.end) {
            if (inner.name != "image" || !inner.attributes.contains("href")) continue;
            out += html.substr(copied, tag.start - copied);
            // The address was decoded when the tag was read, so it has to be escaped again before
            // it goes back into an attribute.
            out += "<img src=\"" + escape_html(inner.attributes["href"]) + "\">";
            copied = html.find('>', close);
            copied = copied == std::string::npos ? html.size() : copied + 1;
            // The outer loop resumes from here, past the svg just replaced. Going on from its
            // opening tag would find tags inside a stretch already dropped.
            tag.end = copied;
            break;
        }
    }
    out += html.substr(std::min(copied, html.size()));
    return out;
}

// Used for measuring, not for showing: whitespace is left out, so a chapter of pictures and line
// breaks counts as 0 bytes.
std::string plain_text(const std::string& html) {
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<') inTag = true;
        if (!inTag && !g_ascii_isspace(c)) text += c;
        if (c == '>') inTag = false;
    }
    return text;
}

// Cleaned HTML without its tags: its text, its references kept as written.
std::string without_tags(const std::string& html) {
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<') inTag = true;
        if (!inTag) text += c;
        if (c == '>') inTag = false;
    }
    return text;
}

// The entries of a navigation document's "toc" nav, or of an NCX's navigation map, as HTML text:
// a title's pictures or links would lead out of the book.
std::vector<std::string> contents_of(const std::string& document) {
    std::vector<std::string> items;
    std::string_view text = document;
    const bool ncx = text.find("<navMap") != std::string_view::npos;
    const std::string_view open = ncx ? "<text>" : "<a";
    const std::string_view close = ncx ? "</text>" : "</a>";
    // An NCX also has a "<text>" in its docTitle, ahead of the map; starting at "<navMap" keeps
    // the book's title out of the list.
    std::size_t from = ncx ? text.find("<navMap") : text.find("<nav");
    const std::size_t end = ncx ? text.find("</navMap") : text.find("</nav>");
    // Nested entries come out as one flat list, in document order, and no more than 1000 of them.
    while (from != std::string_view::npos && items.size() < 1000) {
        const std::size_t at = text.find(open, from);
        if (at == std::string_view::npos || (end != std::string_view::npos && at > end)) break;
        const std::size_t start = text.find('>', at);
        const std::size_t stop = text.find(close, at);
        if (start == std::string_view::npos || stop == std::string_view::npos) break;
        if (start < stop) {
            std::string item =
                without_tags(sanitize_html(text.substr(start + 1, stop - start - 1)));
            // Drops entries with nothing to read, such as a link around a picture alone.
            if (!plain_text(item).empty()) items.push_back(item);
        }
        from = stop + close.size();
    }
    return items;
}

// Finds "dc:title" by its local name and takes the text up to the next "<". The result is plain
// text, so it must be escaped before it enters the page.
std::string title_of(const std::string& opf) {
    Tag tag;
    for (std::size_t at = 0; next_tag(opf, at, tag); at = tag.end) {
        if (tag.name != "title") continue;
        const std::size_t end = opf.find('<', tag.end);
        if (end == std::string::npos) break;
        return decode_entities(std::string_view(opf).substr(tag.end, end - tag.end));
    }
    return {};
}

}  // namespace

std::string book_page(const std::string& path) {
    const Entries entries = read_book(path);
    const auto container = entries.find("META-INF/container.xml");
    if (container == entries.end()) throw std::runtime_error("no container");
    const auto roots = tags_named(container->second, "rootfile");
    if (roots.empty()) throw std::runtime_error("no package");
    // A rootfile without a path resolves to an empty name and so ends in the same "no package"
    // error below.
    const std::string opfName = resolve(
        "", roots.front().count("full-path") ? roots.front().at("full-path") : std::string());
    const auto opf = entries.find(opfName);
    if (opf == entries.end()) throw std::runtime_error("no package");
    const std::string folder = folder_of(opfName);

    std::map<std::string, Attributes> manifest;
    std::string navName, ncxName;
    // Looking up a missing attribute with [] adds an empty one, so incomplete items need no
    // special case: without an href the name is empty and later matches no entry.
    for (Attributes& item : tags_named(opf->second, "item")) {
        const std::string name = resolve(folder, item["href"]);
        if (item["properties"].find("nav") != std::string::npos) navName = name;
        if (item["media-type"] == "application/x-dtbncx+xml") ncxName = name;
        manifest[item["id"]] = item;
    }
    std::vector<std::string> spine;
    for (Attributes& reference : tags_named(opf->second, "itemref")) {
        auto item = manifest.find(reference["idref"]);
        // Manifest addresses are relative to the package's folder, not to the book's root.
        // References to an unknown id are passed over.
        if (item != manifest.end()) spine.push_back(resolve(folder, item->second["href"]));
    }

    std::string title = title_of(opf->second);
    GCharPtr fileName(g_path_get_basename(path.c_str()));
    if (title.empty()) title = display_file_name(fileName.get());
    std::string body = "<h1 class=\"book\">" + escape_html(display_text(title)) + "</h1>\n";

    std::vector<std::string> contents;
    // The navigation document comes first; the NCX is used only when that one is absent or yields
    // no entries.
    for (const std::string& name : {navName, ncxName}) {
        auto document = entries.find(name);
        if (contents.empty() && document != entries.end()) contents = contents_of(document->second);
    }
    if (!contents.empty()) {
        body += "<nav class=\"contents\">\n<h2>目次</h2>\n<ol>\n";
        // These are already HTML text from contents_of, so escaping them here would show "&amp;"
        // to the reader.
        for (const std::string& item : contents) body += "<li>" + display_text(item) + "</li>\n";
        body += "</ol>\n</nav>\n";
    }

    std::size_t inlined = 0, text = 0;
    int shown = 0;
    for (const std::string& name : spine) {
        // A cover with 0 bytes and a title page with 30 lead on to a third chapter, while a first
        // chapter of 5000 bytes is shown alone.
        if (shown == kChaptersShown || text >= kChapterText) break;
        auto chapter = entries.find(name);
        // A chapter that was not read does not count as shown, so the next one in the reading
        // order takes its place.
        if (chapter == entries.end()) continue;
        // The order matters: svg covers must be unwrapped before the cleaner drops them, and
        // pictures go in last, so that the tags rewritten are the cleaner's own. Addresses resolve
        // from the chapter's folder, which may differ from the package's.
        const std::string html =
            with_book_pictures(sanitize_html(unwrap_svg_pictures(body_of(chapter->second))),
                               folder_of(name), entries, inlined);
        text += plain_text(html).size();
        body += "<article>\n" + display_text(html) + "</article>\n";
        ++shown;
    }
    if (shown == 0) body += "<p>この本には表示できる章がありません。</p>\n";
    return made_page_html({escape_html(display_text(title)), kPolicy, kStyle, ""}, body);
}

}  // namespace qm
