#pragma once
// One shown folder: it reads the folder off the main thread, watches it, merges what the watch
// reports into its rows, and tells whoever shows them of each row added, changed or removed as
// it happens. No widgets: a view draws from rows() and follows the reports, as a list view
// follows its model.
//
// The watch is set up before the folder is read, so that no change falls between the two. A
// folder shown afresh gives a large folder's first rows at once; one read again (other kinds of
// items, the folder replaced) keeps its rows until the new reading is in. While a whole reading
// is under way, what the watch reports waits for it.

#include "folders/ItemKinds.h"
#include "folders/reading/FolderReader.h"
#include "folders/reading/FolderRows.h"
#include "folders/reading/FolderWatch.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace qm {

class FolderModel {
public:
    struct Reports {
        // Row by row, by the row's place at that moment (see FolderRows::Reports).
        std::function<void(int)> added;
        std::function<void(int)> changed;
        std::function<void(int)> removed;
        // A whole reading came in, told before its rows are, whichever way they are told.
        std::function<void()> reading_in;
        // A large folder's first rows, sorted among themselves, while the rest are read: a
        // view shows them and `expected` rows in all, the number the folder's names promise.
        std::function<void(std::size_t expected)> first_rows;
        // While those are shown: the number of rows the folder's names promise now.
        std::function<void(std::size_t)> expected;
        // The rows are new as a whole (none, or a whole reading), told row by row to nobody: a
        // view shows them afresh. `after_first_rows`: they complete the first rows told before.
        std::function<void(bool after_first_rows)> replaced;
        // A change told row by row is whole. `all_may_differ`: the rows that stayed may show
        // other values too (a listing read again), not only those told of. Also told at the end
        // of a check of every item, whatever it found.
        std::function<void(bool all_may_differ)> changes_done;
        // The folder could not be read: why (an errno value), and whether it was its first
        // reading since it was shown.
        std::function<void(int error, bool afresh)> unreadable;
        // The folder is about to be read again as a whole.
        std::function<void()> reading_again;
    };

    explicit FolderModel(Reports reports);
    FolderModel(const FolderModel&) = delete;
    FolderModel& operator=(const FolderModel&) = delete;

    const std::string& path() const { return folder_; }
    // Shows another folder (none for ""): the rows are replaced by none at once, then read.
    void show(const std::string& folder);

    ItemKinds kinds() const { return kinds_; }
    // Reads the folder again with these kinds of items.
    void set_kinds(ItemKinds kinds);

    const FolderRows& rows() const { return rows_; }
    // For a view that renames a row in place (FolderRows::move_to_sorted_place).
    FolderRows& rows() { return rows_; }

    // Whether a whole reading is under way: the rows are not yet the folder's.
    bool reading() const { return reading_; }

    // Reads the folder whole and compares it with the rows, which are added, removed or changed
    // where they stand: for when the watch's reports may have been lost. During a whole reading,
    // the folder is read again once it is in.
    void check_every_item();

    // Added or removed rows past which a listing read again is told afresh rather than row by
    // row, each such row costing a view a signal.
    static constexpr std::size_t kMostRowChanges = 4000;

private:
    void read();
    void read_again();
    void on_first_rows(FolderListing part);
    void on_listing(FolderListing listing);
    void after_reading();
    void on_watch_report(FolderChanges changes);
    void read_changed_items();
    void on_check(FolderListing now);
    void apply_changed_items(const std::set<std::string>& names, FolderListing now);

    Reports reports_;
    std::string folder_;
    ItemKinds kinds_{ItemKind::non_folders};
    FolderRows rows_;
    FolderReader reader_;
    FolderWatch watch_;
    // Items that the watch reported, read again on their own while the rows stay.
    FolderReader items_reader_;
    std::set<std::string> changed_names_;
    // While a check of every item is read: the items the watch reported meanwhile, which are
    // read on their own and left out of the check.
    std::optional<std::set<std::string>> reported_while_checking_;
    bool reading_ = false;
    bool whole_ = true;         // the rows are a whole reading, not a large folder's first rows
    bool read_afresh_ = false;  // the folder has not been read since it was shown
    bool read_again_after_this_ = false;
};

}  // namespace qm
