/*
 * Exercises a sorted list of file rows against a small model of a view, so that both the resulting
 * order and the reports that lead to it are checked. A test turns names into a sorted listing,
 * hands it to the rows inside the model, then applies changes. The callbacks given to the rows
 * replay each report on the model's own list at once, so a place that is wrong at that moment
 * shows up as a wrong name. Tests start by taking a listing, since the model's list is filled
 * there and afterwards changes only through reports.
 */
#include "folders/reading/FolderRows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A listing of plain files, sorted as a reading gives it; `type` for each (default one type).
qm::FolderListing listing_of(const std::vector<std::string>& names, std::int64_t size = 1,
                             const std::string& type = "text/plain") {
    qm::FolderListing listing;
    listing.content_types = {type};
    for (const std::string& name : names) {
        qm::FolderEntry entry;
        entry.name = entry.shown_name = name;
        entry.sort_key = qm::file_name_sort_key(name);
        entry.size = size;
        entry.content_type = 0;
        listing.entries.push_back(std::move(entry));
    }
    qm::sort_folder_entries(listing.entries);
    return listing;
}

// The rows, and a view that follows their reports place by place: each report checked as it
// comes, so that a view acting on it in turn ends with the rows' order.
struct Followed {
    // The callbacks are given in the order added, changed, removed. They hold this object's
    // address, so a Followed must stay where it was made and not be copied or moved.
    Followed()
        : rows({[this](int row) { add(row); },
                [this](int row) { reports.push_back("~" + at(row)); },
                [this](int row) { remove(row); }}) {}

    // The reports are not cleared here, and the tests expect only those of later calls, so taking
    // a listing must itself report nothing.
    void take(std::vector<std::string> names) {
        qm::FolderListing listing = listing_of(names);
        rows.take(listing);
        shown.clear();
        for (const qm::FolderEntry& entry : rows.entries()) shown.push_back(entry.name);
    }
    // The expectations record a bad row without stopping, then the bounds-checked access throws. A
    // negative row becomes a huge index and throws too.
    std::string at(int row) const {
        EXPECT_GE(row, 0);
        EXPECT_LT(row, static_cast<int>(shown.size()));
        return shown.at(static_cast<std::size_t>(row));
    }
    // A row equal to the size appends. Only the place is known from the report, so "+" stands in
    // for the name until drawn() fills it.
    void add(int row) {
        ASSERT_LE(row, static_cast<int>(shown.size()));
        shown.insert(shown.begin() + row, "+");
        reports.push_back("+" + std::to_string(row));
    }
    // The name is noted before the erase, because afterwards the same place holds the next row.
    void remove(int row) {
        reports.push_back("-" + at(row));
        shown.erase(shown.begin() + row);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const qm::FolderEntry& entry : rows.entries()) all.push_back(entry.name);
        return all;
    }
    // The view's rows once the added ones are drawn from the rows.
    std::vector<std::string> drawn() const {
        // Only the "+" places are filled from the rows. The other names stay where the replay left
        // them, so a misplaced report still makes this differ from names().
        std::vector<std::string> all = shown;
        for (std::size_t i = 0; i < all.size() && i < rows.size(); ++i)
            if (all[i] == "+") all[i] = rows.entries()[i].name;
        return all;
    }

    qm::FolderRows rows;
    std::vector<std::string> shown;
    // "~name" is a changed row, "-name" a removed one and "+place" an added one, in the order they
    // came.
    std::vector<std::string> reports;
};

TEST(FolderRows, ItemsAppliedAreChangedRemovedAndAddedInPlaceAndToldInAnOrderAViewCanFollow) {
    Followed f;
    f.take({"a", "c", "e"});
    // The names passed to apply are the items to look at, the listing those of them that exist
    // now. So c is changed, e is named but absent and goes, b and f are new, and a is not named
    // and stays untouched.
    qm::FolderListing now = listing_of({"b", "c", "f"}, 7);
    EXPECT_TRUE(f.rows.apply({"b", "c", "e", "f"}, std::move(now)));
    EXPECT_EQ(f.names(), (std::vector<std::string>{"a", "b", "c", "f"}));
    // Replayed on a, c, e: removing e leaves a, c; adding at 1 gives a, +, c; adding at 3 puts the
    // last one at the end. Each place counts the changes reported before it.
    EXPECT_EQ(f.reports, (std::vector<std::string>{"~c", "-e", "+1", "+3"}));
    EXPECT_EQ(f.drawn(), f.names());
    EXPECT_EQ(f.rows.entries()[2].size, 7) << "the changed row took the present state";
    EXPECT_TRUE(f.rows.entries()[1].sort_key.empty()) << "rows keep no sort keys";
}

TEST(FolderRows, ManyChangesAtOnceAreMergedInOnePassWithTheSameReports) {
    // Past kFewRowChanges the rows are merged anew: the same result, the same kind of reports.
    for (std::size_t count : {std::size_t{10}, qm::FolderRows::kFewRowChanges * 3}) {
        SCOPED_TRACE(count);
        Followed f;
        std::vector<std::string> even, odd;
        // This set orders names as plain text, with f10 before f2, while the rows order numbers by
        // value, so apply cannot rely on the two orders matching.
        std::set<std::string> names;
        for (std::size_t i = 0; i < count; ++i) {
            std::string name = "f" + std::to_string(i);
            (i % 2 ? odd : even).push_back(name);
            names.insert(name);
        }
        f.take(even);
        EXPECT_TRUE(f.rows.apply(names, listing_of(odd)));  // the even ones went, odd ones came
        std::vector<std::string> expected;
        for (const qm::FolderEntry& entry : listing_of(odd).entries) expected.push_back(entry.name);
        EXPECT_EQ(f.names(), expected);
        EXPECT_EQ(f.drawn(), expected);
    }
}

TEST(FolderRows, OnlyChangedItemsAddOrRemoveNoRow) {
    Followed f;
    f.take({"a", "b"});
    // "gone-before" is neither in the rows nor in the listing, so it causes no report. The result
    // is false because no row came or went, though b changed.
    EXPECT_FALSE(f.rows.apply({"b", "gone-before"}, listing_of({"b"}, 9)));
    EXPECT_EQ(f.reports, (std::vector<std::string>{"~b"}));
}

TEST(FolderRows, AnAppliedItemOfANewContentTypeKeepsItsType) {
    Followed f;
    f.take({"a"});
    // Both listings number their types from 0, so the added entry's 0 means image/png in its own
    // listing but text/plain in the rows. Its index must be translated when it is added.
    f.rows.apply({"b.png"}, listing_of({"b.png"}, 1, "image/png"));
    const qm::FolderEntry& added = f.rows.entries()[1];
    ASSERT_GE(added.content_type, 0);
    EXPECT_EQ(f.rows.content_types()[static_cast<std::size_t>(added.content_type)], "image/png");
    EXPECT_EQ(f.rows.content_types()[0], "text/plain") << "the rows' own types keep their places";
}

TEST(FolderRows, DifferencesNameNewGoneAndChangedItemsButThoseLeftOut) {
    Followed f;
    f.take({"a", "b", "c", "d"});
    qm::FolderListing now = listing_of({"a", "c", "d", "e", "f"});
    // After sorting, index 1 is c and index 2 is d; a keeps its size and type and so must not be
    // named.
    now.entries[1].size = 99;                  // c changed
    now.content_types.push_back("image/png");  // d's type changed
    now.entries[2].content_type = 1;
    std::set<std::string> names;
    // b is gone, so it can appear only in the names and not in the returned listing. f is new but
    // left out, so it appears in neither.
    qm::FolderListing changed = f.rows.differences(std::move(now), {"f"}, names);
    EXPECT_EQ(names, (std::set<std::string>{"b", "c", "d", "e"}));
    std::vector<std::string> present;
    for (const qm::FolderEntry& entry : changed.entries) {
        present.push_back(entry.name);
        EXPECT_FALSE(entry.sort_key.empty()) << "added rows find their places by it";
    }
    EXPECT_EQ(present, (std::vector<std::string>{"c", "d", "e"}));

    // The two results fit apply as they are: b, named without an entry, is removed, and e is
    // added.
    f.rows.apply(names, std::move(changed));
    EXPECT_EQ(f.names(), (std::vector<std::string>{"a", "c", "d", "e"}));
}

TEST(FolderRows, AListingReadAgainIsTakenAsChangesOnlyWhereOneHoldsTheOther) {
    struct Case {
        const char* what;
        std::vector<std::string> before, after;
        // The largest number of differences still taken as changes: with 1, going from a to a, b,
        // c is refused because two items are new.
        std::size_t most;
        bool taken;
        std::vector<std::string> reports;
    };
    // Removals run from the end, c before a, so the places still to be removed do not shift.
    // Additions run from the start: a at 0 makes a, b, d, and c then belongs at 2.
    const Case cases[] = {
        {"grown", {"b", "d"}, {"a", "b", "c", "d"}, 10, true, {"+0", "+2"}},
        {"shrunk", {"a", "b", "c", "d"}, {"b", "d"}, 10, true, {"-c", "-a"}},
        {"too many apart", {"a"}, {"a", "b", "c"}, 1, false, {}},
        {"neither holds the other", {"a", "b"}, {"a", "c"}, 10, false, {}},
        {"nothing before", {}, {"a"}, 10, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Followed f;
        f.take(c.before);
        qm::FolderListing listing = listing_of(c.after);
        bool ran = false;
        EXPECT_EQ(f.rows.take_as_changes(listing, c.most, [&] { ran = true; }), c.taken);
        EXPECT_EQ(ran, c.taken);
        EXPECT_EQ(f.reports, c.reports);
        // A refused listing must leave the rows and the view as they were.
        EXPECT_EQ(f.names(), c.taken ? c.after : c.before);
        if (c.taken) {
            EXPECT_EQ(f.drawn(), c.after);
        }
    }
}

TEST(FolderRows, ARenamedRowMovesToItsSortedPlace) {
    Followed f;
    f.take({"a", "f2", "f10", "z"});
    EXPECT_EQ(f.names(), (std::vector<std::string>{"a", "f2", "f10", "z"})) << "numbers by value";
    f.rows.entries()[0].name = f.rows.entries()[0].shown_name = "f3";
    // Without the renamed row the others are f2, f10, z, so f3 belongs at 1, the place it has
    // after the move.
    EXPECT_EQ(f.rows.move_to_sorted_place(0), 1u);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"f2", "f3", "f10", "z"}));
    bool present = false;
    // f4 would go in before f10, at the very place f10 has. The place alone cannot tell the two
    // apart, only the flag can.
    EXPECT_EQ(f.rows.sorted_place("f4", present), 2u);
    EXPECT_FALSE(present);
    EXPECT_EQ(f.rows.sorted_place("f10", present), 2u);
    EXPECT_TRUE(present);
}

}  // namespace
