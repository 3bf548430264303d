#include "platform/FolderEntries.h"
#include "platform/GHandles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TInfo {
    std::string name;
    GFileType type = G_FILE_TYPE_REGULAR;
    bool hidden = false;
    std::string contentType = "text/plain";
};

// The items as GIO would give them, collected in that order.
qm::TFolderListing CollectUnsorted(qm::TShellObjectTypes types, const std::vector<TInfo>& items) {
    qm::TFolderEntryCollector collector(types);
    for (const TInfo& item : items) {
        qm::TGObject<GFileInfo> info(g_file_info_new());
        g_file_info_set_name(info.get(), item.name.c_str());
        g_file_info_set_file_type(info.get(), item.type);
        g_file_info_set_is_hidden(info.get(), item.hidden);
        g_file_info_set_size(info.get(), 100);
        g_file_info_set_attribute_string(info.get(), G_FILE_ATTRIBUTE_STANDARD_FAST_CONTENT_TYPE,
                                         item.contentType.c_str());
        collector.Add(info.get());
    }
    return collector.Take();
}

qm::TFolderListing Collect(qm::TShellObjectTypes types, const std::vector<TInfo>& items) {
    qm::TFolderListing listing = CollectUnsorted(types, items);
    qm::SortFolderEntries(listing.entries);
    qm::DropSortKeys(listing.entries);
    return listing;
}

std::vector<std::string> Names(const qm::TFolderListing& listing) {
    std::vector<std::string> names;
    for (const qm::TFolderEntry& entry : listing.entries) names.push_back(entry.name);
    return names;
}

const std::vector<TInfo> kMixedFolder = {
    {"b.txt"}, {"sub", G_FILE_TYPE_DIRECTORY}, {".hidden.txt", G_FILE_TYPE_REGULAR, true},
    {".hiddensub", G_FILE_TYPE_DIRECTORY, true}, {"a.txt"}, {"link", G_FILE_TYPE_SYMBOLIC_LINK}};

TEST(FolderEntryCollector, KeepsOnlyTheKindsAsked) {
    using qm::otFolders, qm::otNonFolders, qm::otHidden;
    EXPECT_EQ(Names(Collect({otNonFolders}, kMixedFolder)), (std::vector<std::string>{"a.txt", "b.txt", "link"}));
    EXPECT_EQ(Names(Collect({otNonFolders, otHidden}, kMixedFolder)),
              (std::vector<std::string>{".hidden.txt", "a.txt", "b.txt", "link"}));
    EXPECT_EQ(Names(Collect({otFolders, otHidden}, kMixedFolder)), (std::vector<std::string>{".hiddensub", "sub"}));
    EXPECT_EQ(Names(Collect({otFolders}, kMixedFolder)), (std::vector<std::string>{"sub"}));
}

TEST(FolderEntryCollector, SortsNumbersByValueAndSharesContentTypes) {
    qm::TFolderListing listing = Collect({qm::otNonFolders}, {{"file10.txt"}, {"file9.txt"}, {"file1.txt"}});
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"file1.txt", "file9.txt", "file10.txt"}));
    ASSERT_EQ(listing.contentTypes, std::vector<std::string>{"text/plain"});
    for (const qm::TFolderEntry& entry : listing.entries) {
        EXPECT_EQ(entry.contentType, 0);
        EXPECT_EQ(entry.size, 100);
    }
}

TEST(MergeFolderListings, JoinsContentTypesAndKeepsEachEntrysOwn) {
    std::vector<qm::TFolderListing> parts;
    parts.push_back(CollectUnsorted({qm::otNonFolders}, {{"a.htm", G_FILE_TYPE_REGULAR, false, "text/html"}, {"b.txt"}}));
    parts.push_back(CollectUnsorted({qm::otNonFolders}, {{"c.txt"}, {"d.png", G_FILE_TYPE_REGULAR, false, "image/png"}, {"e.htm", G_FILE_TYPE_REGULAR, false, "text/html"}}));
    qm::TFolderListing merged = qm::MergeFolderListings(std::move(parts));
    ASSERT_EQ(merged.entries.size(), 5u);
    EXPECT_EQ(merged.contentTypes.size(), 3u);
    for (const qm::TFolderEntry& entry : merged.entries) {
        std::string expected = entry.name.ends_with(".htm")   ? "text/html"
                               : entry.name.ends_with(".png") ? "image/png"
                                                              : "text/plain";
        EXPECT_EQ(merged.contentTypes.at(static_cast<std::size_t>(entry.contentType)), expected) << entry.name;
    }
}

TEST(FolderEntryCollector, NameThatIsNotUtf8KeepsItsBytesAndIsShownLegibly) {
    const std::string latin1 = "caf\xE9.txt";
    qm::TFolderListing listing = Collect({qm::otNonFolders}, {{latin1}, {"b.txt"}});
    ASSERT_EQ(listing.entries.size(), 2u);
    const qm::TFolderEntry& entry = listing.entries[0].name == latin1 ? listing.entries[0] : listing.entries[1];
    EXPECT_EQ(entry.name, latin1);
    EXPECT_TRUE(g_utf8_validate(entry.shownName.c_str(), -1, nullptr));
    EXPECT_EQ(entry.shownName.rfind("caf", 0), 0u);
    EXPECT_NE(entry.shownName, latin1);
}

TEST(FormatFileSize, RoundsUpToKilobytesAndGroupsDigits) {
    EXPECT_EQ(qm::FormatFileSize(0), "0 KB");
    EXPECT_EQ(qm::FormatFileSize(1), "1 KB");
    EXPECT_EQ(qm::FormatFileSize(1024), "1 KB");
    EXPECT_EQ(qm::FormatFileSize(1025), "2 KB");
    EXPECT_EQ(qm::FormatFileSize(999LL * 1024), "999 KB");
    EXPECT_EQ(qm::FormatFileSize(1000LL * 1024), "1,000 KB");
    EXPECT_EQ(qm::FormatFileSize(1234567LL * 1024), "1,234,567 KB");
}

TEST(FormatModifiedTime, LocalDateAndMinute) {
    EXPECT_EQ(qm::FormatModifiedTime(0), "");
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    local.tm_isdst = -1;
    EXPECT_EQ(qm::FormatModifiedTime(std::mktime(&local)), "2024/03/05 14:07");
}

}  // namespace
