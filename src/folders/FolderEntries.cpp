/*
 * Turns file information into listings whose entries refer to a shared table of content types by
 * index. FolderEntryCollector filters and completes entries one by one until take() hands the
 * listing over. Sort keys are made as entries are added, so sorting has to come before
 * drop_sort_keys. read_subfolders_now goes through all these steps itself unless the folder is on
 * a local file system, which read_local_folder handles. Listings read in parts are joined by
 * merge_folder_listings, which leaves them unsorted.
 */
#include "folders/FolderEntries.h"

#include "base/GHandles.h"
#include "base/Text.h"
#include "folders/LocalFolder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <numeric>

namespace qm {

// The key is made for plain byte comparison and orders digits by their numeric value, so "file2"
// comes before "file10".
std::string file_name_sort_key(const std::string& shown_name) {
    GCharPtr key(
        g_utf8_collate_key_for_filename(shown_name.data(), static_cast<gssize>(shown_name.size())));
    return key.get();
}

// Names with equal keys fall back to their stored bytes, which gives a definite order although
// std::sort is not stable.
bool entry_sorts_before(const FolderEntry& a, const FolderEntry& b) {
    int byKey = std::strcmp(a.sort_key.c_str(), b.sort_key.c_str());
    return byKey != 0 ? byKey < 0 : a.name < b.name;
}

void sort_folder_entries(std::vector<FolderEntry>& entries) {
    // Sort positions, not the entries themselves, so each entry moves once.
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entry_sorts_before(entries[a], entries[b]);
    });
    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    // Moving starts only after the sort, because the comparison reads the entries in their old
    // places.
    for (std::uint32_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

void FolderEntryCollector::add(GFileInfo* info) {
    bool is_folder = g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY;
    // A set of folders and hidden, for example, takes every folder, hidden or not, and no files.
    if (!types_.contains(is_folder ? ItemKind::folders : ItemKind::non_folders)) return;
    if (!types_.contains(ItemKind::hidden) && g_file_info_get_is_hidden(info)) return;

    FolderEntry entry;
    entry.name = g_file_info_get_name(info);
    entry.is_folder = is_folder;
    const char* type = nullptr;
    if (!is_folder) {
        entry.size = g_file_info_get_size(info);
        entry.modified = static_cast<std::int64_t>(
            g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_TIME_MODIFIED));
        type = g_file_info_get_attribute_string(info, G_FILE_ATTRIBUTE_STANDARD_FAST_CONTENT_TYPE);
    }
    add(std::move(entry), type);
}

void FolderEntryCollector::add(FolderEntry entry, const char* content_type) {
    entry.shown_name = display_file_name(entry.name);
    entry.sort_key = file_name_sort_key(entry.shown_name);
    entry.content_type = content_type_index(content_type);
    listing_.entries.push_back(std::move(entry));
}

// The table's size before the insertion is the new type's index: the first type gets 0, the next
// new one 1, and a repeated type its earlier index. No type gives -1.
int FolderEntryCollector::content_type_index(const char* type) {
    if (!type) return -1;
    auto [it, added] =
        type_index_.try_emplace(type, static_cast<int>(listing_.content_types.size()));
    if (added) listing_.content_types.emplace_back(type);
    return it->second;
}

FolderListing FolderEntryCollector::take() {
    // The indexes belong to the table that leaves with the listing; kept, they would point into
    // the next, empty one.
    type_index_.clear();
    return std::exchange(listing_, FolderListing{});
}

// Each part numbers its types on its own, so its indexes are translated. If the first part has
// types A and the second B, A, the merged table is A, B and the second part's 0 and 1 become 1 and
// 0. One unreadable part makes the whole result unreadable.
FolderListing merge_folder_listings(std::vector<FolderListing> parts) {
    FolderListing merged;
    std::unordered_map<std::string, int> typeIndex;
    std::size_t total = 0;
    for (const FolderListing& part : parts) total += part.entries.size();
    merged.entries.reserve(total);
    for (FolderListing& part : parts) {
        std::vector<int> remap;
        for (const std::string& type : part.content_types) {
            auto [it, added] =
                typeIndex.try_emplace(type, static_cast<int>(merged.content_types.size()));
            if (added) merged.content_types.push_back(type);
            remap.push_back(it->second);
        }
        for (FolderEntry& entry : part.entries) {
            if (entry.content_type >= 0)
                entry.content_type = remap[static_cast<std::size_t>(entry.content_type)];
            merged.entries.push_back(std::move(entry));
        }
        merged.readable = merged.readable && part.readable;
    }
    return merged;
}

void drop_sort_keys(std::vector<FolderEntry>& entries) {
    // Swapping with a temporary gives the key's memory back, which clear() need not do.
    for (FolderEntry& entry : entries) std::string().swap(entry.sort_key);
}

FolderListing read_subfolders_now(const std::string& folder) {
    if (is_local_file_system(folder)) {
        std::atomic<bool> never(false);
        return read_local_folder(folder, {ItemKind::folders, ItemKind::hidden}, never);
    }
    auto file = GObjectRef<GFile>::adopt(g_file_new_for_path(folder.c_str()));
    auto children = GObjectRef<GFileEnumerator>::adopt(g_file_enumerate_children(
        file.get(), kSubfolderAttributes, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    // The flag tells a folder that cannot be opened from an empty one.
    if (!children) {
        FolderListing unreadable;
        unreadable.readable = false;
        return unreadable;
    }
    FolderEntryCollector collector({ItemKind::folders, ItemKind::hidden});
    while (auto info = GObjectRef<GFileInfo>::adopt(
               g_file_enumerator_next_file(children.get(), nullptr, nullptr)))
        collector.add(info.get());
    FolderListing listing = collector.take();
    sort_folder_entries(listing.entries);
    drop_sort_keys(listing.entries);
    return listing;
}

std::string format_file_size(std::int64_t bytes) {
    // Rounds up, so 1 and 1024 bytes give 1 KB and 1025 bytes give 2 KB; zero and negative sizes
    // give 0 KB.
    std::uint64_t kilobytes = bytes <= 0 ? 0 : (static_cast<std::uint64_t>(bytes) + 1023) / 1024;
    return group_thousands(kilobytes) + " KB";
}

std::string format_modified_time(std::int64_t secondsSinceEpoch) {
    // Zero and negative times give an empty text, as does a time localtime_r cannot convert.
    if (secondsSinceEpoch <= 0) return {};
    std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    if (!localtime_r(&time, &local)) return {};
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &local);
    return text;
}

}  // namespace qm
