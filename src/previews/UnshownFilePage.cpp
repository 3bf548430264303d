/*
 * Builds the page that describes a file or web resource instead of showing it. The local flag
 * picks how the name is found and which rows the table gets; both branches share the type and size
 * rows. Helpers return finished HTML for the rows, while the name stays plain text until the page
 * is put together. An archive's listing follows the table.
 */
#include "previews/UnshownFilePage.h"

#include "base/GHandles.h"
#include "base/Text.h"
#include "previews/PageHtml.h"

#include <gio/gio.h>

#include <array>

namespace qm {
namespace {

std::string base_name(const std::string& path) {
    GCharPtr name(g_path_get_basename(path.c_str()));
    return name.get();
}

// The last segment of a web address's path, its escapes undone.
std::string name_in_address(const std::string& address) {
    // The query and fragment go first, since a slash in them would be taken for the path's last
    // one.
    std::string path = address.substr(0, address.find_first_of("?#"));
    std::size_t scheme = path.find("://");
    // With no slash after the host there is no segment to name, and the caller falls back on the
    // whole address.
    if (scheme == std::string::npos || path.find('/', scheme + 3) == std::string::npos) return {};
    std::string segment = path.substr(path.rfind('/') + 1);
    // Unescaping follows the split, so %2F stays inside the name. A malformed escape gives null,
    // and the segment is kept as written.
    GCharPtr plain(g_uri_unescape_string(segment.c_str(), nullptr));
    return display_text(plain ? std::string(plain.get()) : segment);
}

// The value goes in as it is, so callers must escape it.
std::string entry_at(const char* label, const std::string& valueHtml) {
    return std::string("<tr><th>") + label + "</th><td>" + valueHtml + "</td></tr>\n";
}

// The MIME type is added only where it differs from the description, which may itself be the MIME
// type for want of a better one.
std::string type_html(const UnshownResource& resource) {
    std::string description = resource.type_description.empty()
                                  ? content_type_description(resource.mime_type)
                                  : resource.type_description;
    std::string html = escape_html(display_text(description));
    if (!resource.mime_type.empty() && resource.mime_type != description)
        html +=
            " <span class=\"mime\">(" + escape_html(display_text(resource.mime_type)) + ")</span>";
    return html;
}

}  // namespace

std::string content_type_description(const std::string& mime_type) {
    GCharPtr type(g_content_type_from_mime_type(mime_type.empty() ? "application/octet-stream"
                                                                  : mime_type.c_str()));
    if (!type) return mime_type;
    GCharPtr description(g_content_type_get_description(type.get()));
    return description ? std::string(description.get()) : mime_type;
}

std::string shown_file_size(std::uint64_t bytes) {
    if (bytes < 1024) return format_byte_count(bytes);
    static constexpr std::array<const char*, 5> units{"KB", "MB", "GB", "TB", "PB"};
    // A larger unit from 1,000 of the smaller, so that no number needs four figures.
    std::size_t unit = 0;
    std::uint64_t divisor = 1024;
    // 1,024,000 bytes are 1000 KB, so the unit moves on and they read as 0.97 MB.
    while (unit + 1 < units.size() && bytes / divisor >= 1000) {
        divisor *= 1024;
        ++unit;
    }
    const std::uint64_t whole = bytes / divisor;
    // The remainder is below 2^50 even for PB, so multiplying by 100 cannot overflow.
    const std::uint64_t hundredths = bytes % divisor * 100 / divisor;
    std::string number = std::to_string(whole);
    if (whole < 10) {
        // Both digits are written apart to keep a leading zero: 1,075 bytes leave 51, hence 4
        // hundredths and 1.04 KB.
        number += "." + std::to_string(hundredths / 10) + std::to_string(hundredths % 10);
    } else if (whole < 100) {
        number += "." + std::to_string(hundredths / 10);
    }
    return number + " " + units[unit] + " (" + format_byte_count(bytes) + ")";
}

std::string unshown_file_page(const UnshownResource& resource) {
    std::string name, lead, rows;
    if (resource.local) {
        name = display_file_name(base_name(resource.location));
        // An archive is shown as its list of entries, damaged or not, so that every kind of
        // damage reads the same.
        lead = resource.archive ? "アーカイブの中身の一覧です（展開はしていません）。"
                                : "この種類のファイルはここには表示できません。";
        rows = entry_at("種類", type_html(resource));
        // Tests whether a size is known, not its value: an empty file still gets its row.
        if (resource.size) rows += entry_at("サイズ", escape_html(shown_file_size(*resource.size)));
        rows += entry_at("場所", escape_html(display_file_name(parent_folder(resource.location))));
    } else {
        name = display_text(resource.suggested_name.empty() ? name_in_address(resource.location)
                                                            : resource.suggested_name);
        if (name.empty()) name = display_text(resource.location);
        lead = "この種類の内容はここには表示できません。";
        rows = entry_at("種類", type_html(resource));
        if (resource.size) rows += entry_at("サイズ", escape_html(shown_file_size(*resource.size)));
        rows += entry_at("アドレス", escape_html(display_text(resource.location)));
    }
    // Only the name is escaped here; the rows already are, and escaping them again would show
    // their tags.
    std::string body =
        "<h1>" + escape_html(name) + "</h1>\n<p>" + lead + "</p>\n<table>\n" + rows + "</table>\n";
    if (resource.archive) body += archive_listing_html(*resource.archive);
    if (resource.local && resource.has_program)
        body +=
            "<p class=\"hint\">ファイル一覧でダブルクリックすると、関連付けられたプログラムで開きます。</p>\n";
    return made_page_html({escape_html(name), "", made_page_style(), ""}, body);
}

}  // namespace qm
