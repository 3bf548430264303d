#pragma once
// The entries of an archive, read without extracting anything, for the page that stands in for
// a file the engine cannot show.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

constexpr std::size_t kListedEntries = 1000;

struct ArchiveEntry {
    std::string name;  // as stored: its own bytes, not necessarily UTF-8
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
};

// Lists the archive at `path`: zip, tar (plain, gz, bz2, xz, zst) and 7z, among others.
ArchiveListing list_archive(const std::string& path);

// The listing as an HTML section for the page of undisplayable files.
std::string archive_listing_html(const ArchiveListing& listing);

}  // namespace qm
