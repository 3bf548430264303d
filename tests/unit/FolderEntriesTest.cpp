/*
 * Checks how a folder's items become a listing: chosen by kind, sorted by name, with sizes and
 * times turned into text. Items go through a collector, whose listing is then sorted by the keys
 * left in its entries; the keys can be dropped only after that. An entry names its content type by
 * an index into its own listing's table, so joining listings must renumber the indexes. The larger
 * tests build thousands of names from fixed seeds and compare the quick ways of making keys,
 * sorting and merging with a plain reference.
 */
#include "base/GHandles.h"
#include "folders/reading/FolderEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <random>
#include <thread>

#include <string>
#include <vector>

namespace {

// The defaults describe a visible text file, so a test spells out only what differs.
struct Info {
    std::string name;
    GFileType type = G_FILE_TYPE_REGULAR;
    bool hidden = false;
    std::string content_type = "text/plain";
};

// The items as GIO would give them, collected in that order.
qm::FolderListing collect_unsorted(qm::ItemKinds types, const std::vector<Info>& items) {
    qm::FolderEntryCollector collector(types);
    for (const Info& item : items) {
        // The info is filled in by hand and no file is touched, so a test can give types and flags
        // that need not match anything on disk.
        auto info = qm::GObjectRef<GFileInfo>::adopt(g_file_info_new());
        g_file_info_set_name(info.get(), item.name.c_str());
        g_file_info_set_file_type(info.get(), item.type);
        g_file_info_set_is_hidden(info.get(), item.hidden);
        g_file_info_set_size(info.get(), 100);
        g_file_info_set_attribute_string(info.get(), G_FILE_ATTRIBUTE_STANDARD_FAST_CONTENT_TYPE,
                                         item.content_type.c_str());
        collector.add(info.get());
    }
    return collector.take();
}

// Sorting uses the keys, so they are dropped after it, not before.
qm::FolderListing collect(qm::ItemKinds types, const std::vector<Info>& items) {
    qm::FolderListing listing = collect_unsorted(types, items);
    qm::sort_folder_entries(listing.entries);
    qm::drop_sort_keys(listing.entries);
    return listing;
}

std::vector<std::string> Names(const qm::FolderListing& listing) {
    std::vector<std::string> names;
    for (const qm::FolderEntry& entry : listing.entries) names.push_back(entry.name);
    return names;
}

// Out of order on purpose, with a hidden and a visible item of both main kinds. The hidden flag is
// set apart from the leading dot, as GIO reports it in an attribute of its own.
const std::vector<Info> kMixedFolder = {{"b.txt"},
                                        {"sub", G_FILE_TYPE_DIRECTORY},
                                        {".hidden.txt", G_FILE_TYPE_REGULAR, true},
                                        {".hiddensub", G_FILE_TYPE_DIRECTORY, true},
                                        {"a.txt"},
                                        {"link", G_FILE_TYPE_SYMBOLIC_LINK}};

TEST(FolderEntryCollector, KeepsOnlyTheKindsAsked) {
    using qm::ItemKind::folders, qm::ItemKind::non_folders, qm::ItemKind::hidden;
    // A symbolic link counts as a non-folder here.
    EXPECT_EQ(Names(collect({qm::ItemKind::non_folders}, kMixedFolder)),
              (std::vector<std::string>{"a.txt", "b.txt", "link"}));
    EXPECT_EQ(Names(collect({qm::ItemKind::non_folders, qm::ItemKind::hidden}, kMixedFolder)),
              (std::vector<std::string>{".hidden.txt", "a.txt", "b.txt", "link"}));
    // Asking for hidden items widens the kinds asked for but is no kind by itself: ".hidden.txt"
    // stays out, as non-folders were not asked for.
    EXPECT_EQ(Names(collect({qm::ItemKind::folders, qm::ItemKind::hidden}, kMixedFolder)),
              (std::vector<std::string>{".hiddensub", "sub"}));
    EXPECT_EQ(Names(collect({qm::ItemKind::folders}, kMixedFolder)),
              (std::vector<std::string>{"sub"}));
}

TEST(FolderEntryCollector, SortsNumbersByValueAndSharesContentTypes) {
    qm::FolderListing listing =
        collect({qm::ItemKind::non_folders}, {{"file10.txt"}, {"file9.txt"}, {"file1.txt"}});
    // Compared character by character, "file10" would come before "file9", since '1' is less than
    // '9'.
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"file1.txt", "file9.txt", "file10.txt"}));
    // Three items of one type share a single row of the table, so each entry's index must be 0.
    ASSERT_EQ(listing.content_types, std::vector<std::string>{"text/plain"});
    for (const qm::FolderEntry& entry : listing.entries) {
        EXPECT_EQ(entry.content_type, 0);
        EXPECT_EQ(entry.size, 100);
    }
}

TEST(merge_folder_listings, JoinsContentTypesAndKeepsEachEntrysOwn) {
    std::vector<qm::FolderListing> parts;
    parts.push_back(
        collect_unsorted({qm::ItemKind::non_folders},
                         {{"a.htm", G_FILE_TYPE_REGULAR, false, "text/html"}, {"b.txt"}}));
    // This part meets "text/plain" first, while the part above meets "text/html" first, so the
    // same index need not mean the same type in both.
    parts.push_back(collect_unsorted({qm::ItemKind::non_folders},
                                     {{"c.txt"},
                                      {"d.png", G_FILE_TYPE_REGULAR, false, "image/png"},
                                      {"e.htm", G_FILE_TYPE_REGULAR, false, "text/html"}}));
    qm::FolderListing merged = qm::merge_folder_listings(std::move(parts));
    ASSERT_EQ(merged.entries.size(), 5u);
    EXPECT_EQ(merged.content_types.size(), 3u);
    for (const qm::FolderEntry& entry : merged.entries) {
        std::string expected = entry.name.ends_with(".htm")   ? "text/html"
                               : entry.name.ends_with(".png") ? "image/png"
                                                              : "text/plain";
        // at() throws if an index lies outside the joined table, and the comparison catches one
        // that still counts by its old part's table.
        EXPECT_EQ(merged.content_types.at(static_cast<std::size_t>(entry.content_type)), expected)
            << entry.name;
    }
}

TEST(FolderEntryCollector, NameThatIsNotUtf8KeepsItsBytesAndIsShownLegibly) {
    // E9 is "é" in Latin-1, but in UTF-8 it opens a sequence of three bytes, which the "." after
    // it cannot continue.
    const std::string latin1 = "caf\xE9.txt";
    qm::FolderListing listing = collect({qm::ItemKind::non_folders}, {{latin1}, {"b.txt"}});
    ASSERT_EQ(listing.entries.size(), 2u);
    // Where the odd name sorts is not what is tested, so either place will do.
    const qm::FolderEntry& entry =
        listing.entries[0].name == latin1 ? listing.entries[0] : listing.entries[1];
    EXPECT_EQ(entry.name, latin1);
    EXPECT_TRUE(g_utf8_validate(entry.shown_name.c_str(), -1, nullptr));
    // rfind() from position 0 can match only at the start, so this asks whether the name begins
    // with "caf".
    EXPECT_EQ(entry.shown_name.rfind("caf", 0), 0u);
    EXPECT_NE(entry.shown_name, latin1);
}

TEST(format_file_size, RoundsUpToKilobytesAndGroupsDigits) {
    EXPECT_EQ(qm::format_file_size(0), "0 KB");
    EXPECT_EQ(qm::format_file_size(1), "1 KB");
    EXPECT_EQ(qm::format_file_size(1024), "1 KB");
    // One byte over 1024 already counts as a second kilobyte, so a file that is not empty never
    // shows as 0 KB.
    EXPECT_EQ(qm::format_file_size(1025), "2 KB");
    EXPECT_EQ(qm::format_file_size(999LL * 1024), "999 KB");
    EXPECT_EQ(qm::format_file_size(1000LL * 1024), "1,000 KB");
    EXPECT_EQ(qm::format_file_size(1234567LL * 1024), "1,234,567 KB");
}

TEST(format_modified_time, LocalDateAndMinute) {
    // Zero stands for a time that is not known and gives no text, not a date in 1970.
    EXPECT_EQ(qm::format_modified_time(0), "");
    std::tm local{};
    // Years count from 1900 and months from 0, so month 2 is March.
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    // A negative value lets mktime() find out whether summer time applies.
    local.tm_isdst = -1;
    // The time is made from local time and shown in local time, so the text is the same in
    // whatever zone the test runs.
    EXPECT_EQ(qm::format_modified_time(std::mktime(&local)), "2024/03/05 14:07");
}

}  // namespace

// The sort key is built here for speed; it must stay byte for byte GLib's, on names made of the
// parts that its rules treat apart: dots, runs of digits with and without leading zeros, letters
// of both cases, accents, Japanese, spaces, and a name that ends in zeros.
TEST(file_name_sort_key, EqualsGLibsKeyForFileNames) {
    const std::vector<std::string> parts{".", "0", "00", "7",       "10",       "0012",
                                         "a", "B", "é",  "E\u0301", "日本",     "ファイル",
                                         " ", "-", "_",  "txt",     "Document", "~"};
    // The seed is fixed and the standard defines this generator's output, so a failure comes back
    // on the next run.
    std::mt19937 random(7);
    std::vector<std::string> names{
        "", ".", "0", "000", "a000", "a.000", "..", "x.tar.gz", std::string(300, '0') + "1"};
    for (int i = 0; i < 20000; ++i) {
        std::string name;
        for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n)
            name += parts[random() % parts.size()];
        names.push_back(name);
    }
    // Each locale on a thread of its own, whose remembered keys are its own.
    const std::string before = std::setlocale(LC_COLLATE, nullptr);
    for (const char* locale : {"C.UTF-8", "ja_JP.UTF-8", "C"}) {
        // A locale that the machine does not have gives null and is skipped.
        if (!std::setlocale(LC_COLLATE, locale)) continue;
        std::string differing;
        // The thread is joined at once: the locale holds for the whole process and must not change
        // while keys are made, and `differing` is read only after the thread has ended.
        std::thread([&] {
            for (const std::string& name : names) {
                qm::GCharPtr expected(
                    g_utf8_collate_key_for_filename(name.data(), static_cast<gssize>(name.size())));
                if (qm::file_name_sort_key(name) != expected.get()) {
                    differing = name;
                    return;
                }
            }
        }).join();
        EXPECT_EQ(differing, "") << "in " << locale;
    }
    std::setlocale(LC_COLLATE, before.c_str());
}

// Many names sharing beginnings, numbers and dots, some whose keys are equal (names that are
// not UTF-8 and are shown alike): sorting and merging sorted shares give the order of
// entry_sorts_before.
TEST(sort_folder_entries, GivesTheOrderOfEntrySortsBeforeAndSoDoesMergingSortedShares) {
    const std::vector<std::string> parts{".",    "0", "7", "10",   "a", "B",   "é",
                                         "日本", " ", "_", "IMG_", "x", "txt", "\xE9"};
    std::mt19937 random(11);
    std::vector<std::string> names{"a", "a.txt", "a0", "a00", "A", "\xE9", "\xEA"};
    for (int byte = 0x80; byte <= 0xFF; ++byte)  // all shown as "z" and one replacement mark
        names.push_back("z" + std::string(1, static_cast<char>(byte)));
    for (int i = 0; i < 5000; ++i) {
        std::string name;
        for (int n = 1 + static_cast<int>(random() % 5); n > 0; --n)
            name += parts[random() % parts.size()];
        names.push_back(name);
    }
    // unique() removes only neighbours that are equal, so the names are sorted first. They have to
    // be distinct because an entry's place is looked up by its name at the end. The shuffle then
    // undoes the order that sorting would have given away.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::shuffle(names.begin(), names.end(), random);

    qm::FolderEntryCollector whole({qm::ItemKind::non_folders});
    // Three copies of the collector while it is still empty, so each share starts with the same
    // kinds and no entries.
    std::vector<qm::FolderEntryCollector> shares(3, whole);
    for (std::size_t i = 0; i < names.size(); ++i) {
        qm::FolderEntry entry;
        entry.name = names[i];
        whole.add(entry, "text/plain");
        // The share follows from i % 3 and the type from i % 2, so each share gets both types:
        // names 0 and 3 both go to share 0, one as PNG and one as text.
        shares[i % 3].add(entry, i % 2 ? "text/plain" : "image/png");
    }
    // A copy, taken while the collector still holds its entries; take() comes later, for the sort
    // under test.
    std::vector<qm::FolderEntry> expected = whole.collected().entries;
    std::stable_sort(expected.begin(), expected.end(), qm::entry_sorts_before);
    std::vector<std::string> expectedNames;
    for (const qm::FolderEntry& entry : expected) expectedNames.push_back(entry.name);
    // After sorting, equal keys stand side by side, so comparing each with the one before finds
    // them.
    int equalKeys = 0;
    for (std::size_t i = 1; i < expected.size(); ++i)
        equalKeys += expected[i].sort_key == expected[i - 1].sort_key;
    ASSERT_GT(equalKeys, 0);  // the ties are tried too

    qm::FolderListing sorted = whole.take();
    qm::sort_folder_entries(sorted.entries);
    EXPECT_EQ(Names(sorted), expectedNames);

    std::vector<qm::SortedShare> sortedShares;
    for (qm::FolderEntryCollector& share : shares)
        sortedShares.push_back(qm::sort_share(share.take()));
    qm::FolderListing merged = qm::merge_sorted_shares(std::move(sortedShares));
    // Sharing the names out changes the order in which they arrive, so entries with equal keys
    // must come out alike however they were dealt.
    EXPECT_EQ(Names(merged), expectedNames);
    for (const qm::FolderEntry& entry : merged.entries) {
        EXPECT_TRUE(entry.sort_key.empty());
        // The names are distinct, so the search gives back the i under which the entry was added,
        // and whether it is odd tells the type it was given.
        const auto place = std::find(names.begin(), names.end(), entry.name) - names.begin();
        EXPECT_EQ(merged.content_types.at(static_cast<std::size_t>(entry.content_type)),
                  place % 2 ? "text/plain" : "image/png")
            << entry.name;
    }
}
