// Any parts as a book: the input, split at its first two zero bytes, is the package document,
// the navigation document and the first chapter of an EPUB, zipped beside a picture. The page is
// the program's own document with its one policy; it holds only the elements a rendered note
// keeps and the contents' own; every picture is inlined from the book, and every link leads out
// to the web, never to a file.
#include "previews/documents/BookPage.h"

#include "FuzzSupport.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::set<std::string> kShown = qmfuzz::shell_tags_and(
    {"nav",     "article", "a",    "abbr",       "b",      "bdo",     "blockquote", "br",
     "caption", "cite",    "code", "dd",         "del",    "details", "dfn",        "div",
     "dl",      "dt",      "em",   "figcaption", "figure", "h1",      "h2",         "h3",
     "h4",      "h5",      "h6",   "hr",         "i",      "img",     "input",      "ins",
     "kbd",     "li",      "mark", "ol",         "p",      "pre",     "q",          "rp",
     "rt",      "ruby",    "s",    "samp",       "small",  "span",    "strike",     "strong",
     "sub",     "summary", "sup",  "table",      "tbody",  "td",      "tfoot",      "th",
     "thead",   "time",    "tr",   "tt",         "u",      "ul",      "var",        "wbr"});
const std::set<std::string> kShownAttributes = qmfuzz::shell_attributes_and(
    {"align", "title", "lang", "dir", "href", "src", "alt", "width", "height", "colspan", "rowspan",
     "valign", "start", "value", "open", "datetime", "type", "checked", "disabled"});

void write_book(const std::string& path, const std::vector<std::string>& parts) {
    std::unique_ptr<archive, int (*)(archive*)> out(archive_write_new(), &archive_write_free);
    archive_write_set_format_zip(out.get());
    archive_write_open_filename(out.get(), path.c_str());
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const std::pair<const char*, std::string> entries[] = {
        {"META-INF/container.xml",
         "<container><rootfiles><rootfile full-path=\"OEBPS/content.opf\"/></rootfiles></container>"},
        {"OEBPS/content.opf", parts[0]},
        {"OEBPS/nav.xhtml", parts[1]},
        {"OEBPS/text/c1.xhtml", parts[2]},
        {"OEBPS/images/a.png", png},
        {"outside.png", png}};
    for (const auto& [name, data] : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name);
        archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_write_header(out.get(), entry);
        archive_write_data(out.get(), data.data(), data.size());
        archive_entry_free(entry);
    }
    archive_write_close(out.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qmfuzz;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (int i = 0; i < 2; ++i) {
        const std::size_t zero = std::min(input.find('\0', at), input.size());
        parts.push_back(input.substr(at, zero - at));
        at = std::min(zero + 1, input.size());
    }
    parts.push_back(input.substr(at));
    const std::string& file = scratch_path("book.epub");
    write_book(file, parts);
    std::string page;
    try {
        page = qm::book_page(file);
    } catch (const std::runtime_error&) {
        return 0;  // no book: shown as a file that cannot be
    }
    require(is_utf8(page), "a book's page that is not valid UTF-8", page);
    const std::vector<Tag> tags = read_tags(page);
    PageShell shell = read_page_shell(page, tags);
    require_only(tags, kShown, kShownAttributes, page);
    for (const Tag& tag : tags) {
        if (tag.name == "img" && tag.attributes.contains("src")) {
            const std::string src = unescape_html(tag.attributes.at("src"));
            require(src.empty() || src.starts_with("data:image/png;base64,"),
                    "a picture from outside the book", src);
        }
        if (tag.name == "a" && tag.attributes.contains("href")) {
            const std::string href = unescape_html(tag.attributes.at("href"));
            require(href.starts_with("http://") || href.starts_with("https://") ||
                        href.starts_with("mailto:"),
                    "a link that leads to a file beside the book", href);
        }
    }
    return 0;
}
