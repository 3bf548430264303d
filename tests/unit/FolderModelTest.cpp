#include "folders/LocalFolder.h"
#include "folders/reading/FolderModel.h"

#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A view as a list view is one: its rows follow the model's reports place by place, so that a
// report at a wrong place shows as rows that differ from the model's.
class FolderModelTest : public ::testing::Test {
protected:
    FolderModelTest() : folder(reports()) {}

    qm::FolderModel::Reports reports() {
        qm::FolderModel::Reports r;
        r.added = [this](int row) {
            shown.insert(shown.begin() + row, name_at(row));
            ++row_reports;
        };
        r.changed = [this](int row) {
            changed.push_back(name_at(row));
            ++row_reports;
        };
        r.removed = [this](int row) {
            shown.erase(shown.begin() + row);
            ++row_reports;
        };
        r.reading_in = [] {};
        r.first_rows = [this](std::size_t expected) {
            shown = model_names();
            first_rows_expected = expected;
        };
        r.expected = [this](std::size_t count) { last_expected = count; };
        r.replaced = [this](bool after_first_rows) {
            shown = model_names();
            ++replaced;
            replaced_after_first_rows = after_first_rows;
        };
        r.changes_done = [this](bool) { ++changes_done; };
        r.unreadable = [this](int error, bool afresh) { unreadable.emplace(error, afresh); };
        r.reading_again = [this] { ++readings_again; };
        return r;
    }

    std::string name_at(int row) const {
        return folder.rows().entries()[static_cast<std::size_t>(row)].name;
    }
    Names model_names() const {
        Names names;
        for (const qm::FolderEntry& entry : folder.rows().entries()) names.push_back(entry.name);
        return names;
    }
    const qm::FolderEntry* entry(const std::string& name) const {
        for (const qm::FolderEntry& e : folder.rows().entries())
            if (e.name == name) return &e;
        return nullptr;
    }
    // Shows the folder and waits until it is read.
    bool show(const std::string& path) {
        folder.show(path);
        return qmtest::run_until([&] { return !folder.reading(); });
    }
    // Waits until the rows are `names` and the view's rows follow them.
    bool wait_for(const Names& names) {
        return qmtest::run_until([&] { return model_names() == names && shown == names; });
    }

    qmtest::TempDir dir;
    qm::FolderModel folder;
    Names shown;
    Names changed;
    int row_reports = 0, replaced = 0, changes_done = 0, readings_again = 0;
    bool replaced_after_first_rows = false;
    std::size_t first_rows_expected = 0, last_expected = 0;
    std::optional<std::pair<int, bool>> unreadable;
};

TEST_F(FolderModelTest, ReadsTheFolderSortedAsItsNonFolderItems) {
    for (const char* name : {"b.txt", "a10.txt", "a9.txt", ".dot"})
        qmtest::write_file(dir / name, "");
    mkdir((dir / "sub").c_str(), 0755);
    ASSERT_TRUE(show(dir.path()));
    EXPECT_EQ(model_names(), (Names{"a9.txt", "a10.txt", "b.txt"}));
    EXPECT_EQ(shown, model_names());
    EXPECT_FALSE(unreadable);

    // Other kinds of items: read again, the rows that stay keep their places.
    const int before = replaced;
    folder.set_kinds({qm::ItemKind::non_folders, qm::ItemKind::folders, qm::ItemKind::hidden});
    EXPECT_TRUE(wait_for({".dot", "a9.txt", "a10.txt", "b.txt", "sub"}));
    EXPECT_EQ(replaced, before);
    EXPECT_EQ(readings_again, 1);
}

// What the watch reports is merged row by row, each at its place: files made (one whose name is
// not UTF-8), written to and removed, no reading of the whole folder.
TEST_F(FolderModelTest, WatchedChangesAreMergedRowByRow) {
    for (const char* name : {"a", "c", "e"}) qmtest::write_file(dir / name, "");
    ASSERT_TRUE(show(dir.path()));
    ASSERT_EQ(shown, (Names{"a", "c", "e"}));
    const int replacedBefore = replaced;

    const std::string notUtf8 = "d\xff";
    qmtest::write_file(dir / "b", "");
    qmtest::write_file(dir / notUtf8, "");
    qmtest::write_file(dir / "c", "longer");
    std::filesystem::remove(dir / "e");
    ASSERT_TRUE(wait_for({"a", "b", "c", notUtf8}));
    ASSERT_TRUE(qmtest::run_until([&] { return entry("c") && entry("c")->size == 6; }));
    EXPECT_NE(std::find(changed.begin(), changed.end(), "c"), changed.end());
    EXPECT_EQ(replaced, replacedBefore);
    EXPECT_EQ(readings_again, 0);

    const qm::FolderEntry* odd = entry(notUtf8);
    ASSERT_TRUE(odd);
    EXPECT_TRUE(g_utf8_validate(odd->shown_name.c_str(), -1, nullptr));
    EXPECT_NE(odd->shown_name, odd->name);

    // The odd name goes as it came.
    std::filesystem::remove(dir / notUtf8);
    EXPECT_TRUE(wait_for({"a", "b", "c"}));
}

// A folder that vanishes while shown leaves no rows and says why; one that is gone when shown
// says so as its first reading.
TEST_F(FolderModelTest, AFolderThatVanishesLeavesNoRowsAndSaysWhy) {
    const std::string sub = dir / "sub";
    mkdir(sub.c_str(), 0755);
    qmtest::write_file(sub + "/a", "");
    ASSERT_TRUE(show(sub));
    ASSERT_EQ(shown, (Names{"a"}));

    std::filesystem::remove_all(sub);
    ASSERT_TRUE(qmtest::run_until([&] { return unreadable.has_value(); }));
    EXPECT_EQ(*unreadable, std::make_pair(ENOENT, false));
    EXPECT_TRUE(wait_for({}));

    unreadable.reset();
    ASSERT_TRUE(show(dir / "never"));
    EXPECT_EQ(unreadable, std::make_optional(std::make_pair(ENOENT, true)));
    EXPECT_TRUE(shown.empty());
}

// The folder's ".hidden" file changing hides and shows its items, though nothing reports them:
// every item is compared with the folder and only the rows that differ change. A check that
// finds nothing changes nothing.
TEST_F(FolderModelTest, ACheckOfEveryItemChangesOnlyTheRowsThatDiffer) {
    for (const char* name : {"a", "b", "c"}) qmtest::write_file(dir / name, "");
    ASSERT_TRUE(show(dir.path()));
    const int replacedBefore = replaced;

    qmtest::write_file(dir / ".hidden", "b\n");
    EXPECT_TRUE(wait_for({"a", "c"}));
    EXPECT_EQ(replaced, replacedBefore);

    const int reportsBefore = row_reports, doneBefore = changes_done;
    folder.check_every_item();
    ASSERT_TRUE(qmtest::run_until([&] { return changes_done > doneBefore; }));
    EXPECT_EQ(row_reports, reportsBefore);
    EXPECT_EQ(shown, (Names{"a", "c"}));
}

// A large folder gives its first rows at once, then the rows its names promise as they are
// read, the last time all of them, then the whole folder in their place.
TEST_F(FolderModelTest, ALargeFolderGivesItsFirstRowsThenTheWhole) {
    const int count = 20000;
    for (int i = 0; i < count; ++i) qmtest::write_file(dir / ("f" + std::to_string(i)), "");
    ASSERT_TRUE(show(dir.path()));
    EXPECT_GE(first_rows_expected, qm::kFirstEntries);
    EXPECT_EQ(last_expected, static_cast<std::size_t>(count));
    EXPECT_TRUE(replaced_after_first_rows);
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(shown, model_names());
}

}  // namespace
