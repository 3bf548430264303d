#include "previews/documents/ArchiveListing.h"

#include "base/GHandles.h"
#include "base/Text.h"
#include "previews/PageHtml.h"
#include "previews/text/TextDecoding.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <memory>
#include <vector>

namespace qm {
namespace {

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

// The file as the library reads it, in slices: the stop is asked before each. Where a byte may
// unpack to a million (bzip2, xz, zstd and 7z's own coders: a bzip2 block of a few dozen bytes
// holds 45 MB), slices are small; gzip and deflate unpack a byte to at most 1,032, and zip data
// is passed over by seeking, so tar, zip and the like through gzip alone take larger ones.
constexpr std::size_t kReadBytes = 64 * 1024;
constexpr la_ssize_t kSmallSliceBytes = 64;
constexpr la_ssize_t kSliceBytes = 16 * 1024;

bool unpacks_boundedly(archive* reader) {
    for (int i = 0; i < archive_filter_count(reader); ++i) {
        const int code = archive_filter_code(reader, i);
        if (code != ARCHIVE_FILTER_NONE && code != ARCHIVE_FILTER_GZIP) return false;
    }
    switch (archive_format(reader) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_TAR:
    case ARCHIVE_FORMAT_ZIP:
    case ARCHIVE_FORMAT_CPIO:
    case ARCHIVE_FORMAT_AR: return true;
    default: return false;  // not known yet, or a format with coders of its own
    }
}

struct Source {
    int fd = -1;
    std::vector<char> buffer = std::vector<char>(kReadBytes);
    std::size_t at = 0, end = 0;
    la_int64_t size = 0;
    const ListingStop* stop = nullptr;
    bool stopped = false;
    ~Source() {
        if (fd >= 0) close(fd);
    }
    bool should_stop() {
        if (!stopped && *stop && (*stop)()) stopped = true;
        return stopped;
    }
};

la_ssize_t read_slice(archive* reader, void* data, const void** slice) {
    auto& source = *static_cast<Source*>(data);
    if (source.should_stop()) {
        archive_set_error(reader, ECANCELED, "stopped");
        return ARCHIVE_FATAL;
    }
    if (source.at == source.end) {
        const ssize_t got = read(source.fd, source.buffer.data(), source.buffer.size());
        if (got < 0) {
            archive_set_error(reader, errno, "cannot read");
            return ARCHIVE_FATAL;
        }
        source.at = 0;
        source.end = static_cast<std::size_t>(got);
    }
    const la_ssize_t length =
        std::min<la_ssize_t>(unpacks_boundedly(reader) ? kSliceBytes : kSmallSliceBytes,
                             static_cast<la_ssize_t>(source.end - source.at));
    *slice = source.buffer.data() + source.at;
    source.at += static_cast<std::size_t>(length);
    return length;
}

la_int64_t seek_to(archive*, void* data, la_int64_t offset, int whence) {
    auto& source = *static_cast<Source*>(data);
    if (whence == SEEK_CUR) offset -= static_cast<la_int64_t>(source.end - source.at);
    const off_t at = lseek(source.fd, static_cast<off_t>(offset), whence);
    if (at < 0) return ARCHIVE_FATAL;
    source.at = source.end = 0;
    return at;
}

// Skipping uncompressed bytes costs nothing: they are passed over by seeking.
la_int64_t skip_over(archive*, void* data, la_int64_t request) {
    auto& source = *static_cast<Source*>(data);
    if (source.should_stop()) return 0;
    const la_int64_t buffered = static_cast<la_int64_t>(source.end - source.at);
    if (request <= buffered) {
        source.at += static_cast<std::size_t>(request);
        return request;
    }
    // Never past the end, which a seek allows: a cut archive is to read as cut.
    const off_t here = lseek(source.fd, 0, SEEK_CUR);
    if (here < 0) return 0;
    const la_int64_t skipped =
        std::min<la_int64_t>(request, source.size - static_cast<la_int64_t>(here) + buffered);
    if (lseek(source.fd, static_cast<off_t>(skipped - buffered), SEEK_CUR) < 0) return 0;
    source.at = source.end = 0;
    return skipped;
}

// The library converts names to the locale's encoding, and without UTF-8 in it (the "C" locale)
// it loses every name that is not ASCII. Reading in UTF-8 on this thread keeps them all.
class Utf8OnThisThread {
public:
    Utf8OnThisThread() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
        if (utf8_) previous_ = uselocale(utf8_);
    }
    ~Utf8OnThisThread() {
        if (!utf8_) return;
        uselocale(previous_);
        freelocale(utf8_);
    }
    Utf8OnThisThread(const Utf8OnThisThread&) = delete;
    Utf8OnThisThread& operator=(const Utf8OnThisThread&) = delete;

private:
    locale_t utf8_;
    locale_t previous_ = nullptr;
};

bool is_zip(archive* reader) {
    return (archive_format(reader) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
}

std::string entry_name(archive* reader, archive_entry* entry) {
    const char* raw = archive_entry_pathname(entry);
    // A zip's name flagged as UTF-8 is valid UTF-8; one that is not was written by an archiver
    // on Japanese Windows, in its code page.
    if (raw && is_zip(reader) && !g_utf8_validate(raw, -1, nullptr))
        return decode_text(raw, "SHIFT_JIS");
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name) name = raw;
    return name ? name : "";
}

}  // namespace

ListingStop listing_budget(std::function<bool()> cancelled) {
    const gint64 deadline = g_get_monotonic_time() + gint64{kListingSeconds} * G_USEC_PER_SEC;
    return [cancelled = std::move(cancelled), deadline] {
        return (cancelled && cancelled()) || g_get_monotonic_time() >= deadline;
    };
}

ArchiveListing list_archive(const std::string& path, const ListingStop& stop) {
    const Utf8OnThisThread utf8;
    ArchiveListing listing;
    std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), &archive_read_free);
    for (FilterSupport support : own_filters()) support(reader.get());
    archive_read_support_format_all(reader.get());
    Source source;
    source.stop = &stop;
    source.fd = g_open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    GStatBuf file;
    if (source.fd >= 0 && fstat(source.fd, &file) == 0)
        listing.file_bytes = static_cast<std::uint64_t>(file.st_size);
    source.size = static_cast<la_int64_t>(listing.file_bytes);
    archive_read_set_callback_data(reader.get(), &source);
    archive_read_set_read_callback(reader.get(), read_slice);
    archive_read_set_seek_callback(reader.get(), seek_to);
    archive_read_set_skip_callback(reader.get(), skip_over);
    auto finish = [&] {
        listing.stopped = source.stopped;
        const la_int64_t read = archive_filter_bytes(reader.get(), -1);
        listing.read_bytes = read > 0 ? static_cast<std::uint64_t>(read) : 0;
        if (listing.stopped) listing.damaged = false;  // the reading ended, not the archive
        return listing;
    };
    if (source.fd < 0 || archive_read_open1(reader.get()) != ARCHIVE_OK) {
        listing.unreadable = !source.stopped;
        return finish();
    }
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        if (status == ARCHIVE_FATAL || status == ARCHIVE_RETRY) {
            listing.damaged = true;
            break;
        }
        if (!entry) break;
        ++listing.count;
        if (archive_entry_is_encrypted(entry)) listing.encrypted = true;
        if (listing.entries.size() < kListedEntries) {
            ArchiveEntry item;
            item.name = entry_name(reader.get(), entry);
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
    if (archive_read_has_encrypted_entries(reader.get()) > 0) listing.encrypted = true;
    return finish();
}

std::string archive_listing_html(const ArchiveListing& listing) {
    std::string html;
    if (listing.encrypted) html += "<p class=\"warn\">このアーカイブは暗号化されています。</p>\n";
    // One word for every kind of damage, whether the library knew the file at all or not.
    if (listing.damaged || listing.unreadable)
        html +=
            "<p class=\"warn\">このアーカイブは壊れています。読めたところまでを示します。</p>\n";
    if (listing.stopped) {
        std::string far = group_thousands(listing.count) + " 個目の項目まで";
        if (listing.file_bytes > 0)
            far += "、ファイルの " +
                   std::to_string(std::min<std::uint64_t>(listing.read_bytes, listing.file_bytes) *
                                  100 / listing.file_bytes) +
                   "% まで";
        html += "<p class=\"warn\">読むのに時間がかかるため、" + std::to_string(kListingSeconds) +
                " 秒で読むのをやめました（" + far + "読みました）。</p>\n";
    }
    html += "<p>" + group_thousands(listing.count) + " 個の項目";
    if (listing.count > listing.entries.size())
        html += "（先頭 " + group_thousands(listing.entries.size()) + " 個を表示、ほか " +
                group_thousands(listing.count - listing.entries.size()) + " 個）";
    html += "</p>\n";
    if (listing.entries.empty()) return html;
    html += "<table class=\"entries\">\n<tr><th>名前</th><th>サイズ</th><th>更新日時</th></tr>\n";
    for (const ArchiveEntry& entry : listing.entries) {
        html +=
            "<tr><td>" + escape_html(display_file_name(entry.name)) + "</td><td class=\"size\">";
        if (!entry.folder && entry.size) html += escape_html(format_byte_count(*entry.size));
        html += "</td><td>";
        if (entry.modified) html += escape_html(shown_date(*entry.modified));
        html += "</td></tr>\n";
    }
    return html + "</table>\n";
}

}  // namespace qm
