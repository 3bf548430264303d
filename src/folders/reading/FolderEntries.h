#pragma once
// The items of a folder as the folder views show them: read from GIO's file information,
// filtered by kind, sorted by name as a person reads names.

#include "folders/ItemKinds.h"

#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm {

// What the views ask GIO for: enough to filter, sort and show an item, and no icon, whose
// lookup makes GIO sniff every file's content.
inline constexpr const char* kFolderEntryAttributes =
    "standard::name,standard::display-name,standard::type,standard::size,standard::is-hidden,"
    "time::modified,standard::fast-content-type";

// Enough to list folders with hidden ones included: GIO then takes the type from the
// directory entry itself and reads no file's status (but a symbolic link's).
inline constexpr const char* kSubfolderAttributes = "standard::name,standard::type";

struct FolderEntry {
    std::string name;        // the file-system name, its real bytes
    std::string shown_name;  // valid UTF-8, legible even where `name` is not UTF-8
    std::string sort_key;    // collation key of `shown_name`; cleared once sorted where unused
    std::int64_t size = 0;
    std::int64_t modified = 0;  // seconds since the epoch, 0 when unknown
    int content_type = -1;      // index into FolderListing::content_types
    bool is_folder = false;
};

// The items of one folder, sorted, with the content types that they refer to by index.
struct FolderListing {
    bool readable = true;      // false when the folder could not be read at all
    int error = 0;             // then why, as an errno value
    bool through_gio = false;  // read by GIO: the folder is not on a local file system
    std::vector<FolderEntry> entries;
    std::vector<std::string> content_types;
    // In the first few items of a large folder: how many items the whole folder is expected to
    // give, counted from the names alone before any is read further.
    std::size_t expected_entries = 0;
};

// Collects entries from GIO file information, one after the other. Any thread may collect,
// so long as one collector stays on one thread.
class FolderEntryCollector {
public:
    explicit FolderEntryCollector(ItemKinds types) : types_(types) {}

    // Takes the item when its kind is wanted; computes its sort key.
    void add(GFileInfo* info);
    // Takes an entry already filtered, with its name and type set: computes its shown name and
    // sort key and files its content type (null: none).
    void add(FolderEntry entry, const char* content_type);
    // What was collected so far, in the order collected, sort keys included.
    const FolderListing& collected() const { return listing_; }
    // Hands that over.
    FolderListing take();

private:
    int content_type_index(const char* type);

    ItemKinds types_;
    FolderListing listing_;
    std::unordered_map<std::string, int> type_index_;
};

// One listing from several, their content types joined and the entries' indices following.
FolderListing merge_folder_listings(std::vector<FolderListing> parts);

// A key whose byte order is the order in which names are listed (numbers by value, locale).
std::string file_name_sort_key(const std::string& shown_name);
// Sorts by sort key, then by the real bytes so that the order is total.
void sort_folder_entries(std::vector<FolderEntry>& entries);
// A share of a folder's entries sorted on the thread that read them, their sort keys moved into
// one block in that order, so that merging the shares reads the keys in order.
struct SortedShare {
    FolderListing listing;
    std::string keys;                 // each key ended by a NUL
    std::vector<std::size_t> key_at;  // where each entry's key starts
};
SortedShare sort_share(FolderListing listing);
// One sorted listing from the shares, content types joined, without sort keys.
FolderListing merge_sorted_shares(std::vector<SortedShare> shares);
// That order for two entries whose sort keys are set.
bool entry_sorts_before(const FolderEntry& a, const FolderEntry& b);
// Frees the sort keys once they have served.
void drop_sort_keys(std::vector<FolderEntry>& entries);

// Reads a folder's subfolders, hidden ones included, blocking till they are in: for a worker
// thread (the tree's every reading, through FolderReader::start_with).
// An unreadable folder gives a listing that is not readable and holds no entries.
FolderListing read_subfolders_now(const std::string& folder);

// Whether the folder holds a subfolder the tree would show, hidden ones included: reads only
// up to the first. Unknown (nullopt) for a folder that cannot be read.
std::optional<bool> has_subfolders(const std::string& folder);

// "12 KB": the size in kilobytes rounded up, digits grouped by three.
std::string format_file_size(std::int64_t bytes);
// "2024/03/05 14:07" in local time; empty for an unknown time.
std::string format_modified_time(std::int64_t secondsSinceEpoch);

}  // namespace qm
