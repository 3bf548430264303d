#include "folders/FolderReader.h"

#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::optional<qm::FolderListing> read_and_wait(qm::FolderReader& reader, const std::string& folder,
                                               qm::ItemKinds types) {
    std::optional<qm::FolderListing> result;
    reader.start(folder, types, [&](qm::FolderListing listing) { result = std::move(listing); });
    qmtest::run_until([&] { return result.has_value(); });
    return result;
}

TEST(FolderReader, ReadsEveryBatchSorted) {
    qmtest::TempDir dir;
    const int count = qm::FolderReader::kBatchSize * 2 + 7;
    for (int i = count - 1; i >= 0; --i)
        qmtest::write_file(dir / ("f" + std::to_string(i) + ".txt"), "x");
    mkdir((dir / "sub").c_str(), 0755);

    qm::FolderReader reader;
    auto listing = read_and_wait(reader, dir.path(), {qm::ItemKind::non_folders});
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->readable);
    ASSERT_EQ(listing->entries.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(listing->entries[i].name, "f" + std::to_string(i) + ".txt");
    EXPECT_FALSE(reader.busy());
}

TEST(FolderReader, MissingFolderIsUnreadableAndEmpty) {
    qmtest::TempDir dir;
    qm::FolderReader reader;
    auto listing = read_and_wait(reader, dir / "gone", {qm::ItemKind::non_folders});
    ASSERT_TRUE(listing);
    EXPECT_FALSE(listing->readable);
    EXPECT_TRUE(listing->entries.empty());
}

TEST(FolderReader, AbandonedReadsNeverReport) {
    qmtest::TempDir first, second;
    qmtest::write_file(first / "first.txt", "");
    qmtest::write_file(second / "second.txt", "");
    int firstReports = 0;
    std::optional<qm::FolderListing> secondListing;
    {
        qm::FolderReader dropped;
        dropped.start(first.path(), {qm::ItemKind::non_folders},
                      [&](qm::FolderListing) { ++firstReports; });
    }
    qm::FolderReader reader;
    reader.start(first.path(), {qm::ItemKind::non_folders},
                 [&](qm::FolderListing) { ++firstReports; });
    reader.start(second.path(), {qm::ItemKind::non_folders},
                 [&](qm::FolderListing l) { secondListing = std::move(l); });
    ASSERT_TRUE(qmtest::run_until([&] { return secondListing.has_value(); }));
    qmtest::drain(std::chrono::milliseconds(100));
    EXPECT_EQ(firstReports, 0);
    ASSERT_EQ(secondListing->entries.size(), 1u);
    EXPECT_EQ(secondListing->entries[0].name, "second.txt");
}

}  // namespace
