/*
 * Reads an archive's headers through libarchive and turns the result into an HTML section.
 * list_archive gives a fresh reader the filters chosen by own_filters, then walks the entries,
 * collecting details for the first ones and flags for the archive as a whole. archive_listing_html
 * works from that finished ArchiveListing alone and does not touch the file again. Failures travel
 * as flags in the listing, so a partly read archive still yields a table.
 */
#include "previews/ArchiveListing.h"

#include "base/GHandles.h"
#include "base/Text.h"
#include "previews/PageHtml.h"

#include <archive.h>
#include <archive_entry.h>
#include <glib.h>

#include <memory>
#include <vector>

namespace qm {
namespace {

// Local time. Empty when GLib cannot represent the moment, since an archive may store any number
// as its date.
std::string shown_date(std::int64_t seconds) {
    GDateTime* raw = g_date_time_new_from_unix_local(seconds);
    if (!raw) return {};
    GCharPtr text(g_date_time_format(raw, "%Y/%m/%d %H:%M"));
    g_date_time_unref(raw);
    return text ? text.get() : "";
}

using FilterSupport = int (*)(archive*);

// The decompressors the library has in itself. The others it runs as a program of that name
// found on the PATH, on the file's bytes (lzop, lrzip, grzip here): previewing starts nothing.
const std::vector<FilterSupport>& own_filters() {
    static const std::vector<FilterSupport> filters = [] {
        const FilterSupport candidates[] = {
            archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
            archive_read_support_filter_xz,   archive_read_support_filter_lzma,
            archive_read_support_filter_lzip, archive_read_support_filter_zstd,
            archive_read_support_filter_lz4,  archive_read_support_filter_compress,
            archive_read_support_filter_uu,   archive_read_support_filter_rpm,
            archive_read_support_filter_lzop, archive_read_support_filter_lrzip,
            archive_read_support_filter_grzip};
        std::vector<FilterSupport> own;
        // Each candidate is tried on a throwaway reader, so one that is turned down leaves nothing
        // registered on the reader that opens the file. The static above keeps the answer for
        // later calls.
        for (FilterSupport support : candidates) {
            // ARCHIVE_WARN says the filter would run a program.
            std::unique_ptr<archive, int (*)(archive*)> probe(archive_read_new(),
                                                              &archive_read_free);
            if (support(probe.get()) == ARCHIVE_OK) own.push_back(support);
        }
        return own;
    }();
    return filters;
}

}  // namespace

ArchiveListing list_archive(const std::string& path) {
    ArchiveListing listing;
    std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), &archive_read_free);
    for (FilterSupport support : own_filters()) support(reader.get());
    archive_read_support_format_all(reader.get());
    if (archive_read_open_filename(reader.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK) {
        listing.unreadable = true;
        return listing;
    }
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        // Other statuses, ARCHIVE_WARN among them, still deliver a usable entry and go on to be
        // counted.
        if (status == ARCHIVE_FATAL || status == ARCHIVE_RETRY) {
            listing.damaged = true;
            break;
        }
        if (!entry) break;
        // Counting goes on past the listing limit: with 1,500 entries, count ends at 1500 while
        // entries stops at 1000.
        ++listing.count;
        if (archive_entry_is_encrypted(entry)) listing.encrypted = true;
        if (listing.entries.size() < kListedEntries) {
            ArchiveEntry item;
            const char* name = archive_entry_pathname_utf8(entry);
            // The UTF-8 form is null when the stored name cannot be converted; the raw bytes are
            // taken then. The pointer belongs to the entry, which the next header read reuses, so
            // the name is copied into the item.
            if (!name) name = archive_entry_pathname(entry);
            item.name = name ? name : "";
            if (archive_entry_size_is_set(entry))
                item.size = static_cast<std::uint64_t>(archive_entry_size(entry));
            if (archive_entry_mtime_is_set(entry)) item.modified = archive_entry_mtime(entry);
            item.folder = archive_entry_filetype(entry) == AE_IFDIR;
            listing.entries.push_back(std::move(item));
        }
        // Only the headers are wanted; the data is skipped, never written anywhere.
        if (archive_read_data_skip(reader.get()) == ARCHIVE_FATAL) {
            listing.damaged = true;
            break;
        }
    }
    // Asked after the loop, because the answer may depend on what has been read. It catches an
    // archive whose headers are encrypted too, where no entry came out to carry the flag. Negative
    // results mean unknown or unsupported, hence the comparison with zero.
    if (archive_read_has_encrypted_entries(reader.get()) > 0) listing.encrypted = true;
    return listing;
}

std::string archive_listing_html(const ArchiveListing& listing) {
    std::string html;
    if (listing.unreadable) return "<p class=\"warn\">アーカイブの内容を読めませんでした。</p>\n";
    if (listing.encrypted) html += "<p class=\"warn\">このアーカイブは暗号化されています。</p>\n";
    if (listing.damaged)
        html +=
            "<p class=\"warn\">このアーカイブは壊れています。読めたところまでを示します。</p>\n";
    html += "<p>" + group_thousands(listing.count) + " 個の項目";
    // For 1,500 entries read and 1,000 kept, this reports the first 1000 and 500 more.
    if (listing.count > listing.entries.size())
        html += "（先頭 " + group_thousands(listing.entries.size()) + " 個を表示、ほか " +
                group_thousands(listing.count - listing.entries.size()) + " 個）";
    html += "</p>\n";
    if (listing.entries.empty()) return html;
    html += "<table class=\"entries\">\n<tr><th>名前</th><th>サイズ</th><th>更新日時</th></tr>\n";
    for (const ArchiveEntry& entry : listing.entries) {
        html +=
            "<tr><td>" + escape_html(display_file_name(entry.name)) + "</td><td class=\"size\">";
        // The cell stays empty for folders and for entries whose header gives no size; a stored
        // size of zero is still shown.
        if (!entry.folder && entry.size) html += escape_html(format_byte_count(*entry.size));
        html += "</td><td>";
        if (entry.modified) html += escape_html(shown_date(*entry.modified));
        html += "</td></tr>\n";
    }
    return html + "</table>\n";
}

}  // namespace qm
