/*
 * Turns GIO file information into sorted folder listings and formats sizes and times for display.
 * A collector filters items and stores content types once per listing, with entries referring to
 * them by index; merging several listings therefore has to renumber those indexes. Sort keys are
 * made when an entry is added, used by SortFolderEntries and then dropped to save memory, so
 * sorting must come before DropSortKeys. ReadSubfoldersNow runs the whole path in one blocking
 * call.
 */
#include "platform/FolderEntries.h"

#include "platform/GHandles.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <numeric>

namespace qm {

std::string ShownFileName(const std::string& name) {
    TGString shown(g_filename_display_name(name.c_str()));
    return shown.get();
}

std::string FileNameSortKey(const std::string& shownName) {
    // The collation key is built so that a plain byte comparison gives the locale's order, with
    // numbers in names by value: file2 comes before file10.
    TGString key(g_utf8_collate_key_for_filename(shownName.data(), static_cast<gssize>(shownName.size())));
    return key.get();
}

void SortFolderEntries(std::vector<TFolderEntry>& entries) {
    // Sort positions, not the entries themselves, so each entry moves once.
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        int byKey = std::strcmp(entries[a].sortKey.c_str(), entries[b].sortKey.c_str());
        // Different names can share a key, for instance when undecodable bytes are shown alike;
        // the raw name then decides, so the order does not depend on the input order.
        return byKey != 0 ? byKey < 0 : entries[a].name < entries[b].name;
    });
    std::vector<TFolderEntry> sorted;
    sorted.reserve(entries.size());
    for (std::uint32_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

void TFolderEntryCollector::Add(GFileInfo* info) {
    bool isFolder = g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY;
    // Filtering comes before the name conversion and the sort key, which are the costly part.
    if (!types_.Contains(isFolder ? otFolders : otNonFolders)) return;
    if (!types_.Contains(otHidden) && g_file_info_get_is_hidden(info)) return;

    TFolderEntry entry;
    entry.name = g_file_info_get_name(info);
    entry.shownName = ShownFileName(entry.name);
    entry.sortKey = FileNameSortKey(entry.shownName);
    entry.isFolder = isFolder;
    if (!isFolder) {
        entry.size = g_file_info_get_size(info);
        entry.modified = static_cast<std::int64_t>(
            g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_TIME_MODIFIED));
        entry.contentType = ContentTypeIndex(
            g_file_info_get_attribute_string(info, G_FILE_ATTRIBUTE_STANDARD_FAST_CONTENT_TYPE));
    }
    listing_.entries.push_back(std::move(entry));
}

int TFolderEntryCollector::ContentTypeIndex(const char* type) {
    // An index of -1 marks an entry without a content type; MergeFolderListings passes it through
    // unchanged.
    if (!type) return -1;
    // The size before insertion is the index the new type will get; a type seen before keeps its
    // old index and nothing is appended.
    auto [it, added] = typeIndex_.try_emplace(type, static_cast<int>(listing_.contentTypes.size()));
    if (added) listing_.contentTypes.emplace_back(type);
    return it->second;
}

TFolderListing TFolderEntryCollector::Take() {
    // The indexes refer to the listing being handed out, so they must not carry over into the next
    // one.
    typeIndex_.clear();
    return std::exchange(listing_, TFolderListing{});
}

TFolderListing MergeFolderListings(std::vector<TFolderListing> parts) {
    TFolderListing merged;
    std::unordered_map<std::string, int> typeIndex;
    std::size_t total = 0;
    for (const TFolderListing& part : parts) total += part.entries.size();
    merged.entries.reserve(total);
    for (TFolderListing& part : parts) {
        // Maps this part's type indexes to merged ones. If merged holds {text, png} and the part
        // holds {png, pdf}, remap is {1, 2}, and an entry with index 0 becomes 1.
        std::vector<int> remap;
        for (const std::string& type : part.contentTypes) {
            auto [it, added] = typeIndex.try_emplace(type, static_cast<int>(merged.contentTypes.size()));
            if (added) merged.contentTypes.push_back(type);
            remap.push_back(it->second);
        }
        for (TFolderEntry& entry : part.entries) {
            if (entry.contentType >= 0) entry.contentType = remap[static_cast<std::size_t>(entry.contentType)];
            merged.entries.push_back(std::move(entry));
        }
        // One unreadable part makes the whole result unreadable.
        merged.readable = merged.readable && part.readable;
    }
    return merged;
}

void DropSortKeys(std::vector<TFolderEntry>& entries) {
    // Swapping with an empty string releases the buffer, which clear() would keep.
    for (TFolderEntry& entry : entries) std::string().swap(entry.sortKey);
}

TFolderListing ReadSubfoldersNow(const std::string& folder) {
    TGObject<GFile> file(g_file_new_for_path(folder.c_str()));
    TGObject<GFileEnumerator> children(g_file_enumerate_children(
        file.get(), kSubfolderAttributes, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!children) {
        TFolderListing unreadable;
        unreadable.readable = false;
        return unreadable;
    }
    TFolderEntryCollector collector({otFolders, otHidden});
    // A null result ends the loop, whether from the end of the folder or an error; what was read
    // so far is kept.
    while (TGObject<GFileInfo> info{g_file_enumerator_next_file(children.get(), nullptr, nullptr)})
        collector.Add(info.get());
    TFolderListing listing = collector.Take();
    SortFolderEntries(listing.entries);
    DropSortKeys(listing.entries);
    return listing;
}

std::string FormatFileSize(std::int64_t bytes) {
    // Rounds up, so 1 byte and 1024 bytes both give 1 KB and 1025 bytes give 2 KB.
    std::int64_t kilobytes = bytes <= 0 ? 0 : (bytes + 1023) / 1024;
    std::string digits = std::to_string(kilobytes);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one before
        // index 1 (6 left) and index 4 (3 left), giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped + " KB";
}

std::string FormatModifiedTime(std::int64_t secondsSinceEpoch) {
    // Zero is what GIO returns for a missing modification time, so it is shown as blank rather
    // than as 1970.
    if (secondsSinceEpoch <= 0) return {};
    std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    if (!localtime_r(&time, &local)) return {};
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &local);
    return text;
}

}  // namespace qm
