/*
 * Builds a whole HTML page, as one string, that describes a resource instead of showing its
 * content: its name, type, size if known, and place. A local file and a web resource take separate
 * branches that fill the same three pieces, name, lead and rows, which are then set into one
 * frame. Text that comes with the resource is first made displayable and then escaped, while the
 * lead and the row labels go in as they are.
 */
#include "platform/UnshownFilePage.h"

#include "platform/DisplayText.h"
#include "platform/GHandles.h"

#include <gio/gio.h>

#include <array>

namespace qm {
namespace {

constexpr const char* kStyle = R"css(
body { font-family: "ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "Noto Sans CJK JP", sans-serif;
  font-size: 12px; color: #000; background: #fff; margin: 0; padding: 24px 28px; }
h1 { font-size: 16px; font-weight: bold; margin: 0 0 6px; overflow-wrap: anywhere; }
p { margin: 0 0 14px; }
table { border-collapse: collapse; margin: 0 0 14px; }
th { font-weight: normal; color: #555; text-align: left; vertical-align: top;
  white-space: nowrap; padding: 3px 18px 3px 0; }
td { padding: 3px 0; overflow-wrap: anywhere; }
.mime, .hint { color: #666; }
)css";

// A file name or path as the file list shows it, whatever its bytes.
std::string ShownName(const std::string& bytes) {
    TGString shown(g_filename_display_name(bytes.c_str()));
    return shown ? std::string(shown.get()) : DisplayText(bytes);
}

std::string BaseName(const std::string& path) {
    TGString name(g_path_get_basename(path.c_str()));
    return name.get();
}

std::string FolderOf(const std::string& path) {
    TGString folder(g_path_get_dirname(path.c_str()));
    return folder.get();
}

// The last segment of a web address's path, its escapes undone.
std::string NameInAddress(const std::string& address) {
    // The query and fragment are cut off first because they may contain slashes. An address ending
    // in "/docs/a%20b.pdf?x=/y" gives the segment "a%20b.pdf" and the name "a b.pdf".
    std::string path = address.substr(0, address.find_first_of("?#"));
    std::size_t scheme = path.find("://");
    // Without a slash after the host there is no path, and the last slash would be the one before
    // the host, making the host pass for a file name.
    if (scheme == std::string::npos || path.find('/', scheme + 3) == std::string::npos) return {};
    std::string segment = path.substr(path.rfind('/') + 1);
    // Unescaping comes after the cut, so an escaped slash does not split the name. A broken escape
    // yields null, and the segment is then used as it stands.
    TGString plain(g_uri_unescape_string(segment.c_str(), nullptr));
    return DisplayText(plain ? std::string(plain.get()) : segment);
}

// The value is inserted as HTML, so callers must have escaped it.
std::string Row(const char* label, const std::string& valueHtml) {
    return std::string("<tr><th>") + label + "</th><td>" + valueHtml + "</td></tr>\n";
}

std::string TypeHtml(const TUnshownResource& resource) {
    std::string description = resource.typeDescription.empty() ? ContentTypeDescription(resource.mimeType)
                                                               : resource.typeDescription;
    std::string html = EscapeHtml(DisplayText(description));
    // Left out when it would only repeat the description, as when ContentTypeDescription found
    // none and returned the MIME type itself.
    if (!resource.mimeType.empty() && resource.mimeType != description)
        html += " <span class=\"mime\">(" + EscapeHtml(DisplayText(resource.mimeType)) + ")</span>";
    return html;
}

std::string GroupThousands(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three, but never at the
        // front: 1234567 gets one with six left and one with three left, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the original characters, so the ampersands it writes are not escaped again.
    // Going byte by byte does not harm UTF-8, whose multibyte characters contain no ASCII bytes.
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

std::string ContentTypeDescription(const std::string& mimeType) {
    TGString type(g_content_type_from_mime_type(mimeType.empty() ? "application/octet-stream" : mimeType.c_str()));
    if (!type) return mimeType;
    TGString description(g_content_type_get_description(type.get()));
    return description ? std::string(description.get()) : mimeType;
}

std::string ShownFileSize(std::uint64_t bytes) {
    if (bytes < 1024) return GroupThousands(bytes) + " バイト";
    static constexpr std::array<const char*, 5> units{"KB", "MB", "GB", "TB", "PB"};
    // A larger unit from 1,000 of the smaller, so that no number needs four figures.
    std::size_t unit = 0;
    std::uint64_t divisor = 1024;
    // 1,048,000 bytes would be 1023 KB, so the loop moves on to MB and the result reads 0.99 MB.
    // It stops at the last unit whatever the size.
    while (unit + 1 < units.size() && bytes / divisor >= 1000) {
        divisor *= 1024;
        ++unit;
    }
    const std::uint64_t whole = bytes / divisor;
    // Cut off, not rounded. The remainder is below 2^50 even for PB, so multiplying it by 100
    // first still fits in 64 bits.
    const std::uint64_t hundredths = bytes % divisor * 100 / divisor;
    std::string number = std::to_string(whole);
    if (whole < 10) {
        // The two digits are written separately to keep a leading zero: 1080 bytes leave 56, hence
        // 5 hundredths and "1.05 KB". From 10 one decimal is kept, and from 100 none.
        number += "." + std::to_string(hundredths / 10) + std::to_string(hundredths % 10);
    } else if (whole < 100) {
        number += "." + std::to_string(hundredths / 10);
    }
    return number + " " + units[unit] + " (" + GroupThousands(bytes) + " バイト)";
}

std::string UnshownFilePage(const TUnshownResource& resource) {
    std::string name, lead, rows;
    if (resource.local) {
        name = ShownName(BaseName(resource.location));
        lead = "この種類のファイルはここには表示できません。";
        rows = Row("種類", TypeHtml(resource));
        // Tests whether a size is known, not whether it is zero: an empty file still gets its row.
        if (resource.size) rows += Row("サイズ", EscapeHtml(ShownFileSize(*resource.size)));
        rows += Row("場所", EscapeHtml(ShownName(FolderOf(resource.location))));
    } else {
        name = DisplayText(resource.suggestedName.empty() ? NameInAddress(resource.location) : resource.suggestedName);
        // Last resort after the suggested name and the one in the address, so that title and
        // heading have the address itself to show.
        if (name.empty()) name = DisplayText(resource.location);
        lead = "この種類の内容はここには表示できません。ダウンロードはしていません。";
        rows = Row("種類", TypeHtml(resource));
        if (resource.size) rows += Row("サイズ", EscapeHtml(ShownFileSize(*resource.size)));
        rows += Row("アドレス", EscapeHtml(DisplayText(resource.location)));
    }
    std::string html = "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">\n<title>" + EscapeHtml(name) +
                       "</title>\n<style>" + kStyle + "</style></head>\n<body>\n<h1>" + EscapeHtml(name) +
                       "</h1>\n<p>" + lead + "</p>\n<table>\n" + rows + "</table>\n";
    if (resource.local) html += "<p class=\"hint\">ファイル一覧でダブルクリックすると、関連付けられたプログラムで開きます。</p>\n";
    return html + "</body></html>\n";
}

}  // namespace qm
