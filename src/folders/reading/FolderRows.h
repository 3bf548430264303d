#pragma once
// The rows of one shown folder, in the list's order, and what comes in about its items merged
// into them: a listing read again, the present state of items the watch reported. Whoever shows
// the rows is told of each row added, changed or removed as it happens, by its place at that
// moment, so that a view's rows follow them place by place. No widgets: a view draws from
// entries() and follows the reports.

#include "folders/reading/FolderEntries.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qm {

class FolderRows {
public:
    // Each told with the row's place. Removed rows are told before any row is added, from the
    // last place to the first; added ones after, from the first place to the last.
    struct Reports {
        std::function<void(int)> added;
        std::function<void(int)> changed;
        std::function<void(int)> removed;
    };

    explicit FolderRows(Reports reports) : reports_(std::move(reports)) {}

    const std::vector<FolderEntry>& entries() const { return entries_; }
    std::vector<FolderEntry>& entries() { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The content types that entries refer to by index.
    const std::vector<std::string>& content_types() const { return content_types_; }

    // The listing's entries become the rows, told of to nobody: a view shows them afresh. The
    // rows let go of are freed on a worker.
    void take(FolderListing& listing);
    void clear();

    // A listing read again (other kinds of items, or after the watch lost track) where one of it
    // and the rows holds the other in the same order, at most `most` rows apart: the rows become
    // the listing, the difference told row by row, `taken` (when given) run just before. False,
    // and nothing changed, otherwise.
    bool take_as_changes(FolderListing& listing, std::size_t most,
                         const std::function<void()>& taken = nullptr);

    // The items in which the rows and `now` (a whole listing, both in the list's order) differ,
    // but those in `leave_out`, with their present state: those of `now`, sort keys set. Their
    // names go to `names`.
    FolderListing differences(FolderListing now, const std::set<std::string>& leave_out,
                              std::set<std::string>& names) const;
    // The present state of the items `names` (what `now` holds of them; those it lacks are
    // gone): rows changed where they stand, added in their sorted places, removed. True when
    // any was added or removed.
    bool apply(const std::set<std::string>& names, FolderListing now);

    // Where an item of this name belongs among the rows, and whether it is there already.
    std::size_t sorted_place(const std::string& name, bool& present) const;
    // Moves a row renamed in place to its sorted place, which it returns; told to nobody: the
    // view moves the row itself, keeping its selection.
    std::size_t move_to_sorted_place(std::size_t row);

    // Added or removed rows up to which they are changed in place rather than merged anew.
    static constexpr std::size_t kFewRowChanges = 64;

private:
    int add_content_type(const std::string& type);

    Reports reports_;
    std::vector<FolderEntry> entries_;
    std::vector<std::string> content_types_;
};

}  // namespace qm
