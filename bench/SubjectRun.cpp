/*
 * Starts one subject with pipes on its standard input and output, times it by the report lines it
 * prints, samples its memory while it still runs, then ends it by closing its input. The runner
 * and the subject must read the same monotonic clock, since the reported nanoseconds are
 * subtracted from a start time taken here. Every process listed under the subject must be gone or
 * a zombie before a run returns or reports a missing line.
 */
#include "SubjectRun.h"

#include "ProcessMemory.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

namespace qmbench {
namespace {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { close(); }
    int get() const { return fd_; }
    void close() {
        // The field becomes -1 before the descriptor is closed, so a later close or the destructor
        // does nothing and cannot hit a number the system has since reused.
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

struct Pipe {
    UniqueFd read, write;
};

Pipe make_pipe() {
    int fds[2];
    // Close-on-exec keeps the subject from inheriting the write end of its own input, which would
    // stop it from ever seeing end of input.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::string tail(const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// The subject's file actions and argument and environment vectors, owned together.
class Spawn {
public:
    Spawn(const RunRequest& request, int input, int output) : request_(request) {
        posix_spawn_file_actions_init(&actions_);
        // The copies made by dup2 lose close-on-exec, so the subject keeps descriptors 0 and 1
        // while the original pipe ends close at exec.
        posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, request.logPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (const std::string& entry : request.environment) {
            // These pointers lead into the request's own strings, so the request must outlive this
            // object and stay unchanged until start() returns.
            environment_.push_back(const_cast<char*>(entry.c_str()));
        }
        environment_.push_back(nullptr);
    }
    ~Spawn() { posix_spawn_file_actions_destroy(&actions_); }
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;

    pid_t start() {
        char* argv[] = {const_cast<char*>(request_.program.c_str()), nullptr};
        pid_t pid = 0;
        // posix_spawn returns its error number, so the message is built from that value and not
        // from errno.
        int error = posix_spawn(&pid, request_.program.c_str(), &actions_, nullptr, argv,
                                environment_.data());
        if (error != 0) {
            throw std::runtime_error("cannot start " + request_.program + ": " +
                                     std::strerror(error));
        }
        return pid;
    }

private:
    const RunRequest& request_;
    posix_spawn_file_actions_t actions_;
    std::vector<char*> environment_;
};

// The subject's report line, or nothing when it ended or the time ran out first; `frame` gets
// the first-frame line that comes before it.
std::optional<long long> read_report(int fd, long long deadlineNs,
                                     std::optional<long long>& frame) {
    std::string text;
    for (;;) {
        // Complete lines already buffered are handled before the clock is checked; a partial line
        // stays in `text` until a later read completes it.
        if (auto end = text.find('\n'); end != std::string::npos) {
            std::string line = text.substr(0, end);
            text.erase(0, end + 1);
            const std::string key = "first-document ", frameKey = "first-frame ";
            if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size()));
            if (line.rfind(frameKey, 0) == 0 && !frame)
                frame = std::stoll(line.substr(frameKey.size()));
            continue;
        }
        // Rounded down to milliseconds: 1,999,999 ns left gives a wait of 1 ms, 999,999 ns gives 0
        // and counts as time run out.
        long long left = (deadlineNs - monotonic_ns()) / 1000000;
        if (left <= 0) return std::nullopt;
        pollfd waiting{fd, POLLIN, 0};
        int ready = ::poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char buffer[512];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

bool running(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return false;
    // The state letter follows the last ')' and a space: in "12 (a b) S 1" it is 'S'. A zombie,
    // 'Z', counts as ended.
    auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Reaps the subject and, as their subreaper, the engine's processes; kills what is left of
// `tree` when it does not end in time.
void wait_for_tree(const std::vector<pid_t>& tree, std::chrono::seconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    bool killed = false;
    for (;;) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        // Checked through /proc because waitpid sees only direct children, and a descendant
        // becomes one only when its parent has ended.
        if (std::none_of(tree.begin(), tree.end(), running)) return;
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            for (pid_t pid : tree) ::kill(pid, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

void adopt_orphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

RunResult run_once(const RunRequest& request) {
    Pipe input = make_pipe();
    Pipe output = make_pipe();
    Spawn spawn(request, input.read.get(), output.write.get());

    const long long started = monotonic_ns();
    pid_t pid = spawn.start();
    input.read.close();
    // With this copy left open, a subject that ends early would give no end of file, and
    // read_report would wait out the whole timeout.
    output.write.close();

    std::optional<long long> frame;
    std::optional<long long> reported =
        read_report(output.read.get(), started + request.timeout.count() * 1000000000LL, frame);
    RunResult result;
    // Listed before the subject is killed or told to end, because its children then get another
    // parent and can no longer be found from `pid`.
    std::vector<pid_t> tree = process_tree(pid);
    if (reported) {
        result.seconds = static_cast<double>(*reported - started) / 1e9;
        if (frame) result.frameSeconds = static_cast<double>(*frame - started) / 1e9;
        result.peakKiB = peak_resident_ki_b(pid).value_or(0);
        result.treePssKiB = tree_proportional_ki_b(pid);
    } else {
        ::kill(pid, SIGKILL);
    }
    input.write.close();
    wait_for_tree(tree, std::chrono::seconds(15));
    if (!reported) {
        throw std::runtime_error(request.program + " gave no first-document line; its errors:\n" +
                                 tail(request.logPath));
    }
    return result;
}

}  // namespace qmbench
