#include "folders/reading/FolderEntries.h"

#include "base/GHandles.h"
#include "base/Text.h"
#include "folders/LocalFolder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <string_view>
#include <unordered_map>

namespace qm {

namespace {

// The collation key of a run of text without digits or dots, remembered per thread: a folder's
// names share most of their words and extensions, and the locale's collation is the costly part
// of a key. The locale is set once at start.
const std::string& text_collation_key(std::string_view text) {
    constexpr std::size_t kMostRemembered = 8192;
    thread_local std::unordered_map<std::string, std::string> known;
    thread_local std::string probe;
    probe.assign(text);
    auto found = known.find(probe);
    if (found != known.end()) return found->second;
    if (known.size() >= kMostRemembered) known.clear();
    GCharPtr key(g_utf8_collate_key(text.data(), static_cast<gssize>(text.size())));
    return known.emplace(probe, key.get()).first->second;
}

}  // namespace

// The same bytes as g_utf8_collate_key_for_filename: dots and runs of digits are marked with
// low bytes so that they sort before letters, a number's length (one ':' per digit past the
// first) ahead of its digits so that numbers sort by value, and its leading zeros counted at
// the end so that they only break ties; the text between is collated by the locale.
std::string file_name_sort_key(const std::string& shown_name) {
    std::string key, zeros;
    key.reserve(shown_name.size() * 2);
    const char* const end = shown_name.data() + shown_name.size();
    const char* text = shown_name.data();  // start of the text not keyed yet
    auto keyText = [&](const char* upTo) {
        if (upTo != text) key += text_collation_key(std::string_view(text, upTo - text));
    };
    for (const char* p = text; p < end; ++p) {
        if (*p == '.') {
            keyText(p);
            key += "\1\1\1\1";
            text = p + 1;
        } else if (g_ascii_isdigit(*p)) {
            keyText(p);
            key += "\1\1\1\2";
            const char* number = p;
            int leading = *p == '0' ? 1 : 0, digits = *p == '0' ? 0 : 1;
            while (++p < end) {
                if (*p == '0' && digits == 0) {
                    ++leading;
                } else if (g_ascii_isdigit(*p)) {
                    ++digits;
                } else {
                    if (digits == 0) {  // all zeros: one digit and the rest leading zeros
                        ++digits;
                        --leading;
                    }
                    break;
                }
            }
            key.append(digits > 1 ? static_cast<std::size_t>(digits - 1) : 0, ':');
            if (leading > 0) {
                zeros += static_cast<char>(leading);
                number += leading;
            }
            key.append(number, p);
            text = p;
            --p;
        }
    }
    keyText(end);
    // The zero counts end where a count of 256 would give a NUL byte, as in a C string.
    key.append(zeros.c_str());
    return key;
}

bool entry_sorts_before(const FolderEntry& a, const FolderEntry& b) {
    int byKey = std::strcmp(a.sort_key.c_str(), b.sort_key.c_str());
    return byKey != 0 ? byKey < 0 : a.name < b.name;
}

namespace {

// An entry's place in its vector and its sort key, for sorting without touching the entries.
struct KeyRef {
    const unsigned char* key;
    std::uint32_t index;
};

std::vector<KeyRef> key_refs(const std::vector<FolderEntry>& entries) {
    std::vector<KeyRef> refs(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        refs[i] = {reinterpret_cast<const unsigned char*>(entries[i].sort_key.c_str()),
                   static_cast<std::uint32_t>(i)};
    return refs;
}

// Three-way radix quicksort on the keys' bytes (Bentley and Sedgewick): the keys of a folder's
// names share long beginnings ("IMG_", a word and a number's length marks), which this compares
// once per level rather than once per comparison, as a comparison sort would. Entries whose
// keys are equal go by their real bytes, as entry_sorts_before orders them.
void sort_refs(KeyRef* refs, std::size_t count, std::size_t depth,
               const std::vector<FolderEntry>& entries) {
    auto byName = [&](const KeyRef& a, const KeyRef& b) {
        return entries[a.index].name < entries[b.index].name;
    };
    while (count > 1) {
        if (count < 12) {
            for (std::size_t i = 1; i < count; ++i) {
                for (std::size_t j = i; j > 0; --j) {
                    const KeyRef& a = refs[j - 1];
                    const KeyRef& b = refs[j];
                    int byKey = std::strcmp(reinterpret_cast<const char*>(a.key + depth),
                                            reinterpret_cast<const char*>(b.key + depth));
                    if (byKey < 0 || (byKey == 0 && !byName(b, a))) break;
                    std::swap(refs[j - 1], refs[j]);
                }
            }
            return;
        }
        // The pivot: the middle one of three bytes at this depth.
        unsigned char first = refs[0].key[depth], middle = refs[count / 2].key[depth],
                      last = refs[count - 1].key[depth];
        unsigned char pivot =
            std::max(std::min(first, middle), std::min(std::max(first, middle), last));
        std::size_t less = 0, at = 0, more = count;
        while (at < more) {
            unsigned char byte = refs[at].key[depth];
            if (byte < pivot)
                std::swap(refs[less++], refs[at++]);
            else if (byte > pivot)
                std::swap(refs[at], refs[--more]);
            else
                ++at;
        }
        // [0, less) below the pivot, [less, more) equal to it, [more, count) above.
        if (pivot == 0)
            std::sort(refs + less, refs + more, byName);  // the same key: by the real bytes
        else
            sort_refs(refs + less, more - less, depth + 1, entries);
        // The smaller side on the stack, the larger one in this loop.
        if (less < count - more) {
            sort_refs(refs, less, depth, entries);
            refs += more;
            count -= more;
        } else {
            sort_refs(refs + more, count - more, depth, entries);
            count = less;
        }
    }
}

}  // namespace

void sort_folder_entries(std::vector<FolderEntry>& entries) {
    // Sort positions, not the entries themselves, so each entry moves once.
    std::vector<KeyRef> refs = key_refs(entries);
    sort_refs(refs.data(), refs.size(), 0, entries);
    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (const KeyRef& ref : refs) sorted.push_back(std::move(entries[ref.index]));
    entries = std::move(sorted);
}

void FolderEntryCollector::add(GFileInfo* info) {
    bool is_folder = g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY;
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

int FolderEntryCollector::content_type_index(const char* type) {
    if (!type) return -1;
    auto [it, added] =
        type_index_.try_emplace(type, static_cast<int>(listing_.content_types.size()));
    if (added) listing_.content_types.emplace_back(type);
    return it->second;
}

FolderListing FolderEntryCollector::take() {
    type_index_.clear();
    return std::exchange(listing_, FolderListing{});
}

namespace {

// The content types of several listings joined into `merged`'s: for each listing, where each
// of its types went. Also takes their readability and reserves room for their entries.
std::vector<std::vector<int>> join_content_types(const std::vector<const FolderListing*>& parts,
                                                 FolderListing& merged) {
    std::unordered_map<std::string, int> typeIndex;
    std::vector<std::vector<int>> remaps(parts.size());
    std::size_t total = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        total += parts[p]->entries.size();
        for (const std::string& type : parts[p]->content_types) {
            auto [it, added] =
                typeIndex.try_emplace(type, static_cast<int>(merged.content_types.size()));
            if (added) merged.content_types.push_back(type);
            remaps[p].push_back(it->second);
        }
        merged.readable = merged.readable && parts[p]->readable;
    }
    merged.entries.reserve(total);
    return remaps;
}

// Moves `entry` to the end of `merged`, its content type renumbered by `remap`.
void move_entry(FolderEntry& entry, const std::vector<int>& remap, FolderListing& merged) {
    if (entry.content_type >= 0)
        entry.content_type = remap[static_cast<std::size_t>(entry.content_type)];
    merged.entries.push_back(std::move(entry));
}

}  // namespace

FolderListing merge_folder_listings(std::vector<FolderListing> parts) {
    FolderListing merged;
    std::vector<const FolderListing*> listings;
    for (const FolderListing& part : parts) listings.push_back(&part);
    const std::vector<std::vector<int>> remaps = join_content_types(listings, merged);
    for (std::size_t p = 0; p < parts.size(); ++p)
        for (FolderEntry& entry : parts[p].entries) move_entry(entry, remaps[p], merged);
    return merged;
}

SortedShare sort_share(FolderListing listing) {
    SortedShare share;
    sort_folder_entries(listing.entries);
    share.key_at.reserve(listing.entries.size());
    std::size_t size = 0;
    for (const FolderEntry& entry : listing.entries) size += entry.sort_key.size() + 1;
    share.keys.reserve(size);
    for (FolderEntry& entry : listing.entries) {
        share.key_at.push_back(share.keys.size());
        share.keys.append(entry.sort_key.c_str(), entry.sort_key.size() + 1);
        std::string().swap(entry.sort_key);
    }
    share.listing = std::move(listing);
    return share;
}

FolderListing merge_sorted_shares(std::vector<SortedShare> shares) {
    FolderListing merged;
    std::vector<const FolderListing*> listings;
    for (const SortedShare& share : shares) listings.push_back(&share.listing);
    const std::vector<std::vector<int>> remaps = join_content_types(listings, merged);
    std::vector<std::size_t> next(shares.size(), 0);
    auto key = [&](std::size_t s) { return shares[s].keys.c_str() + shares[s].key_at[next[s]]; };
    auto before = [&](std::size_t a, std::size_t b) {
        int byKey = std::strcmp(key(a), key(b));
        return byKey != 0 ? byKey < 0
                          : shares[a].listing.entries[next[a]].name <
                                shares[b].listing.entries[next[b]].name;
    };
    for (;;) {
        // The shares are few (one per reading thread): the least head is found by looking.
        std::size_t least = shares.size();
        for (std::size_t s = 0; s < shares.size(); ++s)
            if (next[s] < shares[s].listing.entries.size() &&
                (least == shares.size() || before(s, least)))
                least = s;
        if (least == shares.size()) break;
        move_entry(shares[least].listing.entries[next[least]++], remaps[least], merged);
    }
    return merged;
}

void drop_sort_keys(std::vector<FolderEntry>& entries) {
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

std::optional<bool> has_subfolders(const std::string& folder) {
    // From the kernel where it can: GIO makes an object of every file on the way to the first
    // folder, a second or more for a folder of a million files.
    if (is_local_file_system(folder)) return has_local_subfolders(folder);
    auto file = GObjectRef<GFile>::adopt(g_file_new_for_path(folder.c_str()));
    auto children = GObjectRef<GFileEnumerator>::adopt(g_file_enumerate_children(
        file.get(), kSubfolderAttributes, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!children) return std::nullopt;
    FolderEntryCollector collector({ItemKind::folders, ItemKind::hidden});
    while (auto info = GObjectRef<GFileInfo>::adopt(
               g_file_enumerator_next_file(children.get(), nullptr, nullptr))) {
        collector.add(info.get());
        if (!collector.collected().entries.empty()) return true;
    }
    return false;
}

std::string format_file_size(std::int64_t bytes) {
    std::uint64_t kilobytes = bytes <= 0 ? 0 : (static_cast<std::uint64_t>(bytes) + 1023) / 1024;
    return group_thousands(kilobytes) + " KB";
}

std::string format_modified_time(std::int64_t secondsSinceEpoch) {
    if (secondsSinceEpoch <= 0) return {};
    std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    if (!localtime_r(&time, &local)) return {};
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &local);
    return text;
}

}  // namespace qm
