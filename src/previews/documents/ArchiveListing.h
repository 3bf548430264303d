#pragma once
// The entries of an archive, read without extracting anything, for the page that stands in for
// a file the engine cannot show.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {

constexpr std::size_t kListedEntries = 1000;
// A listing reads for at most this long: a small file may unpack to gigabytes that must all be
// read through to reach the next entry.
constexpr int kListingSeconds = 2;

struct ArchiveEntry {
    // UTF-8 where the archive's name is; a zip's other names read as Japanese Windows writes them
    // (Shift_JIS), since a zip says nothing of their encoding; else the stored bytes.
    std::string name;
    std::optional<std::uint64_t> size;
    std::optional<std::int64_t> modified;  // seconds since 1970
    bool folder = false;
};

struct ArchiveListing {
    std::vector<ArchiveEntry> entries;  // the first kListedEntries
    std::uint64_t count = 0;            // every entry read, listed or not
    bool damaged = false;               // reading stopped at an error
    bool encrypted = false;             // some entry, or the listing itself, is encrypted
    bool unreadable = false;            // not an archive the library knows
    bool stopped = false;               // reading was stopped before the end (ListingStop)
    std::uint64_t read_bytes = 0;       // of the file, when reading ended
    std::uint64_t file_bytes = 0;
};

// Asked again and again while an archive is read, within an entry's data too: true stops it.
using ListingStop = std::function<bool()>;

// The stop of a listing for the pane: when `cancelled` says so (another file was chosen), or
// after kListingSeconds.
ListingStop listing_budget(std::function<bool()> cancelled);

// Lists the archive at `path`: zip, tar (plain, gz, bz2, xz, zst) and 7z, among others.
// Stops, with what it has read, where `stop` says.
ArchiveListing list_archive(const std::string& path, const ListingStop& stop = {});

// The listing as an HTML section for the page of undisplayable files.
std::string archive_listing_html(const ArchiveListing& listing);

}  // namespace qm
