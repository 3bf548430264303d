// A folder of many files, and files created and deleted at a high rate while the list watches:
// the list ends up showing exactly what the folder holds, and the window goes on working
// meanwhile. QM_ROBUST_FILES sets the number of files (20,000 unless given).
#include "RobustFixture.h"
#include "support/FolderListed.h"

#include <fcntl.h>

#include <atomic>
#include <random>
#include <set>
#include <thread>

using namespace qmtest;

namespace {

// Builds real folders on disk, starts the window on them and compares the list's rows with what
// the directory holds. The first test fills a folder before start-up and lets a timer count ticks
// while the list reads it. The second changes names from another thread while the test's own
// thread runs the window, then waits until both sets of names agree. Only the test's thread
// touches the window; the other works on files and two atomics.
int many_files() {
    const char* count = std::getenv("QM_ROBUST_FILES");
    // Text that is no number gives 0 here; the first test needs at least 1, because it opens the
    // file numbered count - 1.
    return count ? std::atoi(count) : 20000;
}

void touch(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

class BigFolders : public RobustTest {
protected:
    qm::MainWindow& start_on(const std::string& arg) {
        WindowOptions options;
        options.args = {arg};
        options.documents = dir.path();
        qm::MainWindow& f = start(options);
        browser().set_has_document(true);
        return f;
    }
    std::set<std::string> listed_names() const {
        std::set<std::string> names;
        for (int row = 0; row < window->folder_panes().list().row_count(); ++row)
            names.insert(std::filesystem::path(window->folder_panes().list().item_path(row))
                             .filename()
                             .string());
        return names;
    }
    static std::set<std::string> folder_names(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(BigFolders, ManyFilesAreAllListedAndTheWindowKeepsWorkingMeanwhile) {
    const int count = many_files();
    const std::string many = dir / "many", other = dir / "other";
    std::filesystem::create_directory(many);
    std::filesystem::create_directory(other);
    write_file(other + "/x.htm", "");
    for (int i = 0; i < count; ++i) touch(many + "/file-" + std::to_string(i) + ".txt");
    const std::string last = many + "/file-" + std::to_string(count - 1) + ".txt";

    // Counts the main loop's turns while the folder is read, from the moment it is asked for:
    // the reading is quick now, and may well be over before the window has finished starting.
    int turns = 0;
    // Connected before start_on(), as the reading may begin and end inside it. The high priority
    // puts a tick ahead of default-priority work.
    sigc::connection counter = Glib::signal_timeout().connect(
        [&] {
            // A tick may come before there is a window, hence the null check.
            if (window && window->folder_panes().list().folder() == many &&
                !qmtest::folder_listed(window->folder_panes().list()))
                ++turns;
            return true;
        },
        1, Glib::PRIORITY_HIGH);
    qm::MainWindow& f = start_on(last);
    EXPECT_TRUE(run_until([&] { return qmtest::folder_listed(f.folder_panes().list()); },
                          std::chrono::minutes(3)));
    counter.disconnect();
    EXPECT_GT(turns, 1) << "the main loop turned while the folder was read";
    next_frame();
    ASSERT_EQ(f.folder_panes().list().row_count(), count);
    EXPECT_EQ(selected_item(), last);
    // Numbers in names must sort by value: with 20,000 files the last row is file-19999.txt, where
    // plain text order would end with file-9999.txt.
    EXPECT_EQ(f.folder_panes().list().shown_name(0), "file-0.txt");
    EXPECT_EQ(f.folder_panes().list().shown_name(count - 1),
              "file-" + std::to_string(count - 1) + ".txt");

    // Away and back while it is read, with the hidden files toggled in between.
    f.folder_panes().show_folder(other);
    f.folder_panes().show_folder(many);
    // Two toggles end at the setting they began with, so the full count is due again below.
    f.toggle_hidden_files();
    f.toggle_hidden_files();
    f.folder_panes().open_location(many + "/file-0.txt");
    ASSERT_TRUE(wait_list_loaded(std::chrono::minutes(3)));
    EXPECT_EQ(f.folder_panes().list().row_count(), count);
    EXPECT_EQ(selected_item(), many + "/file-0.txt");
    close_window();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BigFolders, FilesMadeAndRemovedAtAHighRateWhileTheListWatches) {
    const std::string busy = dir / "busy";
    std::filesystem::create_directory(busy);
    for (int i = 0; i < 200; ++i) touch(busy + "/kept-" + std::to_string(i));
    qm::MainWindow& f = start_on(busy);
    ASSERT_TRUE(wait_list_loaded());

    std::atomic<bool> done = false;
    std::atomic<int> changes = 0;
    // Holds references to locals, so no ASSERT may return between here and join(): destroying a
    // joinable std::thread ends the program.
    std::thread churn([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            touch(busy + "/new-" + std::to_string(i));
            // Keeps about the last 50 files. Round 0 makes new-0 and renames it to moved-0, round
            // 3 deletes moved-0, and round 50 finds no new-0 to delete, which does no harm; round
            // 51 deletes new-1.
            if (i >= 50) ::unlink((busy + "/new-" + std::to_string(i - 50)).c_str());
            if (i % 7 == 0)
                ::rename((busy + "/new-" + std::to_string(i)).c_str(),
                         (busy + "/moved-" + std::to_string(i)).c_str());
            if (i % 7 == 3) ::unlink((busy + "/moved-" + std::to_string(i - 3)).c_str());
            changes += 2;
        }
        done = true;
    });
    std::mt19937 random(1);
    int selections = 0;
    run_until(
        [&] {
            // Rows come and go between calls, so the count is read afresh each time; rows > 0 also
            // guards the modulo below.
            if (int rows = f.folder_panes().list().row_count(); rows > 0 && random() % 8 == 0) {
                f.folder_panes().list().select_row(
                    static_cast<int>(random() % static_cast<unsigned>(rows)));
                ++selections;
            }
            return done.load();
        },
        std::chrono::seconds(30));
    churn.join();
    // The names are final once the thread has ended, but the list may still lag behind, so the
    // comparison is repeated for up to 20 seconds.
    EXPECT_TRUE(run_until(
        [&] {
            return qmtest::folder_listed(f.folder_panes().list()) &&
                   listed_names() == folder_names(busy);
        },
        std::chrono::seconds(20)))
        << listed_names().size() << " listed, " << folder_names(busy).size() << " in the folder";
    std::cout << changes << " changes of names, " << selections << " selections meanwhile\n";
    EXPECT_GT(selections, 0);
    close_window();
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
