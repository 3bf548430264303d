// Saves killed at random moments: after every kill the settings file holds the whole content
// of one save or of the one before it, never a mix and never nothing; and what killed saves
// leave beside it is cleared away by a later save.
#include "RobustFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <iostream>
#include <random>
#include <set>
#include <thread>

using namespace qmtest;

namespace {

// The helper's path; beside this test program in the build tree.
std::string save_loop_program() { return QM_SAVE_LOOP; }

int kills() {
    const char* count = std::getenv("QM_ROBUST_KILLS");
    return count ? std::atoi(count) : 200;
}

// Runs the helper to its end; true when it exited with 0.
bool run_to_end(const std::vector<std::string>& args) {
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The helper saving in a loop; alive once it said "ready".
class SavingChild {
public:
    explicit SavingChild(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv;
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        pollfd ready{out[0], POLLIN, 0};
        char text[16] = {};
        ready_ = ::poll(&ready, 1, 30000) == 1 && ::read(out[0], text, sizeof text - 1) > 0 &&
                 std::string(text).starts_with("ready");
        ::close(out[0]);
    }
    ~SavingChild() { kill(); }
    bool ready() const { return ready_; }
    // True when the helper was still saving when the signal came.
    bool kill() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

void age_an_hour(const std::string& path) {
    timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(KilledSaves, TheFileIsAlwaysOneWholeSaveAndLeftoversAreClearedLater) {
    TempDir dir;
    const std::string settings = dir / "Quillmere.ini";
    const std::string documents = dir / "docs";
    const std::string records = dir / "records";
    std::filesystem::create_directory(documents);
    std::filesystem::create_directory(records);

    // Four saves make a cycle: (layout 1, list 1), (layout 2, list 1), (2, 2), (1, 2).
    ASSERT_TRUE(run_to_end({save_loop_program(), settings, documents, "4", records}));
    std::set<std::string> wholeSaves;
    for (int i = 4; i < 8; ++i)
        wholeSaves.insert(read_file(records + "/state-" + std::to_string(i)));
    ASSERT_EQ(wholeSaves.size(), 4u) << "every save changes the file";
    ASSERT_EQ(read_file(records + "/state-1"), read_file(records + "/state-5"))
        << "the saves are a cycle";
    std::filesystem::remove_all(records);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 40000);  // microseconds after "ready"
    const int kill_count = kills();
    int killedWhileSaving = 0, mixed = 0, mostLeftovers = 0;
    for (int kill = 0; kill < kill_count; ++kill) {
        SavingChild child({save_loop_program(), settings, documents});
        ASSERT_TRUE(child.ready()) << "kill " << kill;
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        if (child.kill()) ++killedWhileSaving;
        const std::string content = read_file(settings);
        if (!wholeSaves.contains(content)) {
            ++mixed;
            ADD_FAILURE() << "after kill " << kill << " (seed " << seed << ") the file holds "
                          << content.size() << " bytes that no save wrote:\n"
                          << content.substr(0, 400);
        }
        mostLeftovers = std::max(mostLeftovers, temp_files_beside(settings));
    }
    const int leftovers = temp_files_beside(settings);
    std::cout << "kills: " << kill_count << " (" << killedWhileSaving
              << " while saving), files mixed or empty: " << mixed
              << ", temporary files left by killed saves: " << leftovers << ", seed " << seed
              << "\n";
    ::testing::Test::RecordProperty("kills", kill_count);
    ::testing::Test::RecordProperty("leftovers", leftovers);
    EXPECT_EQ(killedWhileSaving, kill_count);

    // A later save clears away what killed saves left, once it is old enough to be nobody's.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (qm::is_temp_file_of(std::filesystem::path(settings).filename().string(),
                                entry.path().filename().string()))
            age_an_hour(entry.path().string());
    std::filesystem::create_directory(records);
    ASSERT_TRUE(run_to_end({save_loop_program(), settings, documents, "1", records}));
    EXPECT_EQ(temp_files_beside(settings), 0);
    EXPECT_TRUE(wholeSaves.contains(read_file(settings)));
}

}  // namespace
