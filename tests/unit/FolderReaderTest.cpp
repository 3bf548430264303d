#include "platform/FolderReader.h"

#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::optional<qm::TFolderListing> ReadAndWait(qm::TFolderReader& reader, const std::string& folder,
                                              qm::TShellObjectTypes types) {
    std::optional<qm::TFolderListing> result;
    reader.Start(folder, types, [&](qm::TFolderListing listing) { result = std::move(listing); });
    qmtest::RunUntil([&] { return result.has_value(); });
    return result;
}

TEST(FolderReader, ReadsEveryBatchSorted) {
    qmtest::TempDir dir;
    const int count = qm::TFolderReader::kBatchSize * 2 + 7;
    for (int i = count - 1; i >= 0; --i) qmtest::WriteFile(dir / ("f" + std::to_string(i) + ".txt"), "x");
    mkdir((dir / "sub").c_str(), 0755);

    qm::TFolderReader reader;
    auto listing = ReadAndWait(reader, dir.path(), {qm::otNonFolders});
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->readable);
    ASSERT_EQ(listing->entries.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ASSERT_EQ(listing->entries[i].name, "f" + std::to_string(i) + ".txt");
    EXPECT_FALSE(reader.Busy());
}

TEST(FolderReader, MissingFolderIsUnreadableAndEmpty) {
    qmtest::TempDir dir;
    qm::TFolderReader reader;
    auto listing = ReadAndWait(reader, dir / "gone", {qm::otNonFolders});
    ASSERT_TRUE(listing);
    EXPECT_FALSE(listing->readable);
    EXPECT_TRUE(listing->entries.empty());
}

TEST(FolderReader, AbandonedReadsNeverReport) {
    qmtest::TempDir first, second;
    qmtest::WriteFile(first / "first.txt", "");
    qmtest::WriteFile(second / "second.txt", "");
    int firstReports = 0;
    std::optional<qm::TFolderListing> secondListing;
    {
        qm::TFolderReader dropped;
        dropped.Start(first.path(), {qm::otNonFolders}, [&](qm::TFolderListing) { ++firstReports; });
    }
    qm::TFolderReader reader;
    reader.Start(first.path(), {qm::otNonFolders}, [&](qm::TFolderListing) { ++firstReports; });
    reader.Start(second.path(), {qm::otNonFolders}, [&](qm::TFolderListing l) { secondListing = std::move(l); });
    ASSERT_TRUE(qmtest::RunUntil([&] { return secondListing.has_value(); }));
    qmtest::Drain(std::chrono::milliseconds(100));
    EXPECT_EQ(firstReports, 0);
    ASSERT_EQ(secondListing->entries.size(), 1u);
    EXPECT_EQ(secondListing->entries[0].name, "second.txt");
}

}  // namespace
