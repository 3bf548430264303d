/*
 * Merges new readings of a folder into rows sorted by file name key, ties broken by the raw name,
 * and reports the places where rows come and go. A whole reading replaces the rows outright, or is
 * matched by name as a superset or subset of them, or is cut down by differences() to the items
 * that differ, in the form that apply() merges. The walk in differences() and the binary search in
 * sorted_place() both count on that order, so the comparison must stay the same in the two.
 */
#include "folders/reading/FolderRows.h"

#include "base/Text.h"
#include "folders/Worker.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qm {

// Entries hold indexes into the content types, so both are replaced together.
void FolderRows::take(FolderListing& listing) {
    release_on_worker(std::exchange(entries_, std::move(listing.entries)));
    content_types_ = std::move(listing.content_types);
}

void FolderRows::clear() {
    release_on_worker(std::exchange(entries_, {}));
    content_types_.clear();
}

// Names alone are compared: a row whose size or date changed takes the listing's values without a
// report of its own.
bool FolderRows::take_as_changes(FolderListing& listing, std::size_t most,
                                 const std::function<void()>& taken) {
    if (entries_.empty() || listing.entries.empty()) return false;
    // Usually one listing holds the other, in the same order.
    const std::vector<FolderEntry>& now = listing.entries;
    const bool grown = now.size() >= entries_.size();
    const std::vector<FolderEntry>& more = grown ? now : entries_;
    const std::vector<FolderEntry>& fewer = grown ? entries_ : now;
    if (more.size() - fewer.size() > most) return false;
    std::vector<int> extra;  // places in `more` of the rows that `fewer` lacks
    std::size_t matched = 0;
    // `fewer` is matched as a subsequence of `more`: for rows a, b, d and a listing a, b, c, d,
    // matched ends at 3 and extra holds 2. A name that `more` lacks or has in another order stalls
    // the match and so fails it.
    for (std::size_t i = 0; i < more.size(); ++i) {
        if (matched < fewer.size() && more[i].name == fewer[matched].name)
            ++matched;
        else
            extra.push_back(static_cast<int>(i));
    }
    if (matched != fewer.size()) return false;

    // This empties the vectors that `more` and `fewer` were compared from; only `extra` and
    // `grown` may be used after it.
    take(listing);
    if (taken) taken();
    if (grown)
        for (int row : extra) reports_.added(row);
    else
        for (auto row = extra.rbegin(); row != extra.rend(); ++row) reports_.removed(*row);
    return true;
}

// `differing` is added to, not cleared. Gone items are named there but have no entry in the
// result, which is how apply() knows to remove them.
FolderListing FolderRows::differences(FolderListing now, const std::set<std::string>& leave_out,
                                      std::set<std::string>& differing) const {
    // Types are compared as text, since the two listings number theirs separately; a negative
    // index counts as an empty type.
    auto typeOf = [](const std::vector<std::string>& types, int index) -> std::string_view {
        return index < 0 ? std::string_view() : types[static_cast<std::size_t>(index)];
    };
    // Both are in the list's order: one walk through them finds the differences, the few
    // rows where they part compared by their keys.
    std::size_t row = 0, item = 0;
    while (row < entries_.size() || item < now.entries.size()) {
        if (row == entries_.size()) {
            differing.insert(now.entries[item++].name);  // new
            continue;
        }
        if (item == now.entries.size()) {
            differing.insert(entries_[row++].name);  // gone
            continue;
        }
        const FolderEntry& shown = entries_[row];
        const FolderEntry& entry = now.entries[item];
        if (shown.name == entry.name) {
            if (entry.size != shown.size || entry.modified != shown.modified ||
                entry.is_folder != shown.is_folder ||
                typeOf(now.content_types, entry.content_type) !=
                    typeOf(content_types_, shown.content_type))
                differing.insert(shown.name);
            ++row, ++item;
            continue;
        }
        int byKey =
            file_name_sort_key(shown.shown_name).compare(file_name_sort_key(entry.shown_name));
        // The item that sorts first is the one the other side lacks: with rows a, c against a, b,
        // c, the walk meets c and b, notes b as new and steps on in `now` alone, so that c meets c
        // next.
        if (byKey < 0 || (byKey == 0 && shown.name < entry.name))
            differing.insert(entries_[row++].name);  // gone
        else
            differing.insert(now.entries[item++].name);  // new
    }
    for (const std::string& name : leave_out) differing.erase(name);
    // Only those items go on, with their keys, which a whole reading drops: the rows added
    // take their places by them.
    FolderListing changed;
    if (differing.empty()) {
        release_on_worker(std::move(now.entries));
        return changed;
    }
    changed.content_types = std::move(now.content_types);
    for (FolderEntry& entry : now.entries) {
        if (!differing.count(entry.name)) continue;
        entry.sort_key = file_name_sort_key(entry.shown_name);
        changed.entries.push_back(std::move(entry));
    }
    release_on_worker(std::move(now.entries));
    return changed;
}

std::size_t FolderRows::sorted_place(const std::string& name, bool& present) const {
    // The rows keep no sort keys (they would double the list's memory): the few rows that a
    // binary search visits get theirs made again.
    const std::string key = file_name_sort_key(display_file_name(name));
    std::size_t low = 0, high = entries_.size();
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        const FolderEntry& row = entries_[middle];
        int byKey = file_name_sort_key(row.shown_name).compare(key);
        if (byKey < 0 || (byKey == 0 && row.name < name))
            low = middle + 1;
        else
            high = middle;
    }
    present = low < entries_.size() && entries_[low].name == name;
    return low;
}

int FolderRows::add_content_type(const std::string& type) {
    auto known = std::find(content_types_.begin(), content_types_.end(), type);
    if (known != content_types_.end()) return static_cast<int>(known - content_types_.begin());
    content_types_.push_back(type);
    return static_cast<int>(content_types_.size() - 1);
}

bool FolderRows::apply(const std::set<std::string>& names, FolderListing now) {
    std::unordered_map<std::string, FolderEntry*> present;
    for (FolderEntry& entry : now.entries) {
        // The index is exchanged for one in the rows' own table before the entry becomes a row.
        if (entry.content_type >= 0)
            entry.content_type =
                add_content_type(now.content_types[static_cast<std::size_t>(entry.content_type)]);
        present.emplace(entry.name, &entry);
    }
    std::vector<std::pair<std::size_t, FolderEntry>> added;
    std::vector<std::size_t> removed;
    // No row is inserted or erased in this loop, so the places found all count in the old rows. A
    // name neither read nor shown is passed over.
    for (const std::string& name : names) {
        bool shown = false;
        std::size_t place = sorted_place(name, shown);
        auto found = present.find(name);
        if (found != present.end() && shown) {
            entries_[place] = std::move(*found->second);
            std::string().swap(entries_[place].sort_key);
            reports_.changed(static_cast<int>(place));
        } else if (found != present.end()) {
            added.emplace_back(place, std::move(*found->second));
        } else if (shown) {
            removed.push_back(place);
        }
    }
    if (added.empty() && removed.empty()) return false;

    // Told row by row, so that a view's rows keep their identity (and with it the selection).
    std::sort(removed.begin(), removed.end());
    // The rows still stand in entries_ while these reports run; going from the last place back
    // keeps each place right for a view that drops its rows as told.
    for (auto place = removed.rbegin(); place != removed.rend(); ++place)
        reports_.removed(static_cast<int>(*place));
    // Rows that share a place are ordered by their sort keys, so the keys may be dropped only
    // after this.
    std::sort(added.begin(), added.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : entry_sorts_before(a.second, b.second);
    });
    std::vector<std::size_t> addedAt;
    if (added.size() + removed.size() <= kFewRowChanges) {
        // A few rows change where they stand: no copy of the whole folder's rows for them.
        for (auto place = removed.rbegin(); place != removed.rend(); ++place)
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*place));
        // Room for a few more, not twice the rows, as the vector would take when it grows.
        if (entries_.size() + added.size() > entries_.capacity())
            entries_.reserve(entries_.size() + added.size() + entries_.size() / 16 + 16);
        std::size_t inserted = 0;
        for (auto& [place, entry] : added) {
            // Turns an old place into a new one: less the rows removed before it, plus those
            // already inserted. With b removed from a, b, c, d, a row for old place 3 goes to 3 -
            // 1 + 0 = 2, and one for old place 4 to 4 - 1 + 1 = 4.
            auto gone = std::lower_bound(removed.begin(), removed.end(), place) - removed.begin();
            std::size_t at = place - static_cast<std::size_t>(gone) + inserted++;
            std::string().swap(entry.sort_key);
            entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
            addedAt.push_back(at);
        }
    } else {
        // Many: the rows are merged in one pass.
        std::vector<FolderEntry> merged;
        merged.reserve(entries_.size() + added.size() - removed.size());
        auto nextAdded = added.begin();
        auto nextRemoved = removed.begin();
        // Runs one past the last row, to take in rows that belong after all the others.
        for (std::size_t old = 0; old <= entries_.size(); ++old) {
            for (; nextAdded != added.end() && nextAdded->first == old; ++nextAdded) {
                addedAt.push_back(merged.size());
                std::string().swap(nextAdded->second.sort_key);
                merged.push_back(std::move(nextAdded->second));
            }
            if (old == entries_.size()) break;
            if (nextRemoved != removed.end() && *nextRemoved == old)
                ++nextRemoved;
            else
                merged.push_back(std::move(entries_[old]));
        }
        release_on_worker(std::exchange(entries_, std::move(merged)));
    }
    // The rows are final by now and the places ascend, so a row told later never shifts one told
    // before.
    for (std::size_t place : addedAt) reports_.added(static_cast<int>(place));
    return true;
}

std::size_t FolderRows::move_to_sorted_place(std::size_t from) {
    FolderEntry entry = std::move(entries_[from]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(from));
    bool present = false;
    // The row is out before the search, which needs the others in order, so the place found is its
    // final one: from a, z, c with z just renamed, the search sees a, c and gives 2.
    std::size_t to = sorted_place(entry.name, present);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(to), std::move(entry));
    return to;
}

}  // namespace qm
