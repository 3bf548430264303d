// A folder of many files, and files created and deleted at a high rate while the list watches:
// the list ends up showing exactly what the folder holds, and the window goes on working
// meanwhile. QM_ROBUST_FILES sets the number of files (20,000 unless given).
#include "RobustFixture.h"

#include <fcntl.h>

#include <atomic>
#include <random>
#include <set>
#include <thread>

using namespace qmtest;

namespace {

int ManyFiles() {
    const char* count = std::getenv("QM_ROBUST_FILES");
    return count ? std::atoi(count) : 20000;
}

void Touch(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

class BigFolders : public RobustTest {
protected:
    qm::TMainForm& StartOn(const std::string& arg) {
        FormOptions options;
        options.args = {arg};
        options.documents = dir.path();
        qm::TMainForm& f = Start(options);
        Browser().SetHasDocument(true);
        return f;
    }
    std::set<std::string> ListedNames() const {
        std::set<std::string> names;
        for (int row = 0; row < form->ShellListView.RowCount(); ++row)
            names.insert(std::filesystem::path(form->ShellListView.ItemPath(row)).filename().string());
        return names;
    }
    static std::set<std::string> FolderNames(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(BigFolders, ManyFilesAreAllListedAndTheWindowKeepsWorkingMeanwhile) {
    const int count = ManyFiles();
    const std::string many = dir / "many", other = dir / "other";
    std::filesystem::create_directory(many);
    std::filesystem::create_directory(other);
    WriteFile(other + "/x.htm", "");
    for (int i = 0; i < count; ++i) Touch(many + "/file-" + std::to_string(i) + ".txt");
    const std::string last = many + "/file-" + std::to_string(count - 1) + ".txt";

    qm::TMainForm& f = StartOn(last);
    int turns = 0;
    EXPECT_TRUE(RunUntil([&] {
        ++turns;
        return f.ShellListView.Loaded();
    }, std::chrono::minutes(3)));
    EXPECT_GT(turns, 1) << "the main loop turned while the folder was read";
    Drain();
    ASSERT_EQ(f.ShellListView.RowCount(), count);
    EXPECT_EQ(SelectedItem(), last);
    EXPECT_EQ(f.ShellListView.ShownName(0), "file-0.txt");
    EXPECT_EQ(f.ShellListView.ShownName(count - 1), "file-" + std::to_string(count - 1) + ".txt");

    // Away and back while it is read, with the hidden files toggled in between.
    f.ShowFolderInTree(other);
    f.ShowFolderInTree(many);
    f.mnHiddenClick();
    f.mnHiddenClick();
    f.OpenLocation(many + "/file-0.txt");
    ASSERT_TRUE(WaitListLoaded(std::chrono::minutes(3)));
    EXPECT_EQ(f.ShellListView.RowCount(), count);
    EXPECT_EQ(SelectedItem(), many + "/file-0.txt");
    CloseWindow();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BigFolders, FilesMadeAndRemovedAtAHighRateWhileTheListWatches) {
    const std::string busy = dir / "busy";
    std::filesystem::create_directory(busy);
    for (int i = 0; i < 200; ++i) Touch(busy + "/kept-" + std::to_string(i));
    qm::TMainForm& f = StartOn(busy);
    ASSERT_TRUE(WaitListLoaded());

    std::atomic<bool> done = false;
    std::atomic<int> changes = 0;
    std::thread churn([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            Touch(busy + "/new-" + std::to_string(i));
            if (i >= 50) ::unlink((busy + "/new-" + std::to_string(i - 50)).c_str());
            if (i % 7 == 0) ::rename((busy + "/new-" + std::to_string(i)).c_str(), (busy + "/moved-" + std::to_string(i)).c_str());
            if (i % 7 == 3) ::unlink((busy + "/moved-" + std::to_string(i - 3)).c_str());
            changes += 2;
        }
        done = true;
    });
    std::mt19937 random(1);
    int selections = 0;
    RunUntil([&] {
        if (int rows = f.ShellListView.RowCount(); rows > 0 && random() % 8 == 0) {
            f.ShellListView.SelectRow(static_cast<int>(random() % static_cast<unsigned>(rows)));
            ++selections;
        }
        return done.load();
    }, std::chrono::seconds(30));
    churn.join();
    EXPECT_TRUE(RunUntil([&] { return f.ShellListView.Loaded() && ListedNames() == FolderNames(busy); },
                         std::chrono::seconds(20)))
        << ListedNames().size() << " listed, " << FolderNames(busy).size() << " in the folder";
    std::cout << changes << " changes of names, " << selections << " selections meanwhile\n";
    EXPECT_GT(selections, 0);
    CloseWindow();
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
