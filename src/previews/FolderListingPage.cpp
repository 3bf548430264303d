/*
 * Reads a local folder through GIO and renders it as an HTML table. read_listed_items returns
 * items already filtered and sorted, and folder_listing_page writes them in the order given, so
 * the two can be used apart. Sizes and dates are stored raw in ListedItem and formatted by
 * listed_size and listed_time when the rows are built.
 */
#include "previews/FolderListingPage.h"

#include "base/ErrorText.h"
#include "base/GHandles.h"
#include "base/Text.h"
#include "previews/PageHtml.h"
#include "previews/UnshownFilePage.h"

#include <gio/gio.h>

#include <algorithm>
#include <stdexcept>

namespace qm {
namespace {

// Bytes that may not stand in a URI are percent-encoded, so a name that is not UTF-8 can still be
// linked. Empty when GLib refuses the path, as it does a relative one.
std::string file_uri(const std::string& path) {
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri ? uri.get() : std::string();
}

// GLib's file name key compares runs of digits as numbers, so "file2" sorts before "file10".
std::string sort_key(const std::string& name) {
    GCharPtr key(g_utf8_collate_key_for_filename(display_file_name(name).c_str(), -1));
    return key.get();
}

}  // namespace

std::string listed_size(std::uint64_t bytes) {
    // Rounds up to whole units: 0 bytes gives 0, 1 byte gives 1, 1024 gives 1 and 1025 gives 2.
    return group_thousands((bytes + 1023) / 1024) + " KB";
}

std::string listed_time(std::int64_t seconds) {
    // Zero stands for an unknown date and must not appear as a day in 1970.
    if (seconds <= 0) return {};
    GDateTime* time = g_date_time_new_from_unix_local(seconds);
    if (!time) return {};
    GCharPtr text(g_date_time_format(time, "%Y/%m/%d %H:%M"));
    g_date_time_unref(time);
    return text ? text.get() : std::string();
}

std::vector<ListedItem> read_listed_items(const std::string& folder) {
    auto file = GObjectRef<GFile>::adopt(g_file_new_for_path(folder.c_str()));
    GErrorPtr error;
    auto children = GObjectRef<GFileEnumerator>::adopt(g_file_enumerate_children(
        file.get(),
        G_FILE_ATTRIBUTE_STANDARD_NAME
        "," G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_SIZE
        "," G_FILE_ATTRIBUTE_STANDARD_IS_HIDDEN "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
        "," G_FILE_ATTRIBUTE_TIME_MODIFIED,
        G_FILE_QUERY_INFO_NONE, nullptr, out_ptr(error)));
    if (!children) throw std::runtime_error(error_line(error->domain, error->code, error->message));
    std::vector<std::pair<std::string, ListedItem>> keyed;
    while (auto info = GObjectRef<GFileInfo>::adopt(
               g_file_enumerator_next_file(children.get(), nullptr, nullptr))) {
        if (g_file_info_get_is_hidden(info.get())) continue;
        ListedItem item;
        item.name = g_file_info_get_name(info.get());
        item.folder = g_file_info_get_file_type(info.get()) == G_FILE_TYPE_DIRECTORY;
        // A negative size is raised to zero first; cast directly, it would become an enormous
        // unsigned number.
        item.size =
            static_cast<std::uint64_t>(std::max<goffset>(0, g_file_info_get_size(info.get())));
        const char* type = g_file_info_get_content_type(info.get());
        item.type = item.folder ? "ファイル フォルダ" : content_type_description(type ? type : "");
        item.modified = static_cast<std::int64_t>(
            g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED));
        // The leading digit outranks the name, so a folder "b" (key "0...") comes before a file
        // "a" (key "1..."). Reading item.name beside std::move(item) is sound: the move is a mere
        // cast until emplace_back constructs the pair, and the key is complete by then.
        keyed.emplace_back((item.folder ? "0" : "1") + sort_key(item.name), std::move(item));
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ListedItem> items;
    items.reserve(keyed.size());
    for (auto& [key, item] : keyed) items.push_back(std::move(item));
    return items;
}

std::string folder_listing_page(const std::string& folder, const std::vector<ListedItem>& items) {
    const std::string shown = escape_html(display_file_name(folder));
    std::string rows;
    // The root has no parent to link to.
    if (folder != "/") {
        rows += "<tr><td><a href=\"" + escape_html(file_uri(parent_folder(folder))) +
                "\">..</a></td><td></td><td>上のフォルダ</td><td></td></tr>\n";
    }
    for (const ListedItem& item : items) {
        // The link is made from the name's real bytes, while the visible text uses the display
        // form, which may differ from them.
        rows += "<tr><td><a href=\"" + escape_html(file_uri(join_path(folder, item.name))) + "\">" +
                escape_html(display_file_name(item.name)) + "</a></td><td>" +
                (item.folder ? std::string() : listed_size(item.size)) + "</td><td>" +
                escape_html(display_text(item.type)) + "</td><td>" + listed_time(item.modified) +
                "</td></tr>\n";
    }
    // Nothing runs or loads; a name made to look like markup stays text all the same.
    const PageFrame frame{
        shown, "default-src 'none'; style-src 'unsafe-inline'",
        std::string(made_page_style()) +
            " th, td { padding: 0.2em 1.5em 0.2em 0; white-space: nowrap; text-align: left; }",
        ""};
    return made_page_html(frame, "<h1>" + shown + "</h1>\n<p>" + std::to_string(items.size()) +
                                     " 個の項目</p>\n<table>\n<tr><th>名前</th><th>サイズ</th>"
                                     "<th>種類</th><th>更新日時</th></tr>\n" +
                                     rows + "</table>\n");
}

}  // namespace qm
