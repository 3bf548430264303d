// The whole of a large log in the pane: the end shown (Ctrl+End's work), a drag of the scroll bar
// anywhere, a line appended while following, the hex view's first screen and end, and the PSS
// of the program's processes over idle; against `tail -n 50` and `less +G` (in a terminal of
// its own) on the same file in the same run, the file dropped from the page cache before each.
// Usage: qm_whole_file_bench [pairs] [--huge]   (--huge adds a 10 GB file)
#include "BenchSetup.h"
#include "ProcessMemory.h"
#include "Statistics.h"
#include "browser/engine/WebKitBrowser.h"
#include "browser/wholefile/WholeFileView.h"
#include "previews/text/HexLayout.h"
#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtkmm.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
using qmbench::median;

namespace {

// No other line written by write_log holds this text, so seeing it means that the end of the file
// has been reached. Both time_less and the pane's check rely on that.
const std::string kLastLine = "the very last line of the log";

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double pss_mi_b() {
    auto kib = qmbench::tree_proportional_ki_b(getpid());
    return kib ? *kib / 1024.0 : -1;
}

// Whole blocks of a little over 1 MiB are written until `size` is reached, then the last line, so
// the file is always longer than `size`: a size of 1 still gives about 1 MiB.
void write_log(const std::string& path, std::uint64_t size) {
    std::string block;
    for (int i = 0; block.size() < (1 << 20); ++i)
        block += "2027-01-03 12:00:" + std::to_string(10 + i % 50) + " INFO worker-" +
                 std::to_string(i % 7) + " request " + std::to_string(i) + " handled in " +
                 std::to_string(i % 997) + " ms\n";
    std::ofstream out(path, std::ios::binary);
    for (std::uint64_t written = 0; written < size; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out << kLastLine << "\n";
}

// The file leaves the page cache, so that each side reads it from the disk.
void drop_cached(const std::string& path) {
    // The sync comes first because only clean pages can be dropped: those of a file just written
    // may still be waiting for the disk. A length of 0 means up to the end of the file.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

double time_tail(const std::string& path) {
    const auto start = Clock::now();
    // The path stands in single quotes for the shell, so it must hold none itself. The time
    // includes starting the shell and tail.
    const std::string command = "tail -n 50 '" + path + "' > /dev/null";
    if (std::system(command.c_str()) != 0) return -1;
    return seconds_since(start);
}

// `less +G` in a terminal of its own, until the last line is on its screen.
double time_less(const std::string& path) {
    int master = -1;
    struct winsize size {};
    // Wide enough for the last line to stay on one row; wrapped, it would not be found as one
    // piece of text.
    size.ws_row = 40;
    size.ws_col = 120;
    const auto start = Clock::now();
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        setenv("TERM", "xterm", 1);
        // Options or an input filter set in the user's environment would change what is measured.
        unsetenv("LESS");
        unsetenv("LESSOPEN");
        execlp("less", "less", "+G", path.c_str(), static_cast<char*>(nullptr));
        // Reached only if less could not be started. The terminal then closes, the reading loop
        // ends without a match and the result is -1.
        _exit(127);
    }
    if (child < 0) return -1;
    std::string seen;
    char buffer[65536];
    double took = -1;
    for (;;) {
        // Once the child is gone, a read of the terminal gives an end or an error; both end the
        // loop.
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(got));
        // The whole of what was kept is searched, not just the new bytes, as the line may arrive
        // split between two reads.
        if (seen.find(kLastLine) != std::string::npos) {
            took = seconds_since(start);
            break;
        }
        // Keeps the buffer small while leaving its tail, so a last line that has begun to arrive
        // is not lost.
        if (seen.size() > (1 << 20)) seen.erase(0, seen.size() - 4096);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(master);
    return took;
}

// The step tells which of main's waits ran out. Its status of 1 is apart from the 2 that main
// gives for missed goals.
int fail(int step) {
    std::fprintf(stderr, "the benchmark did not get through (step %d)\n", step);
    return 1;
}

struct Pane {
    Gtk::Window window;
    qm::WebKitBrowser browser;
    int draws = 0;
    std::string finished;  // the document finished last

    Pane() {
        browser.signal_finished().connect([this](const std::string& url) { finished = url; });
        window.set_default_size(1000, 700);
        window.add(browser.widget());
        window.show_all();
        // Connected ahead of the view's own drawing, and false is returned so that this drawing
        // still goes on; the handler only counts frames.
        browser.whole_file_view().area().signal_draw().connect(
            [this](const Cairo::RefPtr<Cairo::Context>&) {
                ++draws;
                return false;
            },
            false);
    }
    bool show(const std::string& path) {
        // Cleared first, so that showing the path that finished last waits for a new load instead
        // of passing at once.
        finished.clear();
        browser.navigate(path);
        return qmtest::run_until([&] { return finished == path; }, std::chrono::seconds(60));
    }
    std::string last_row() {
        const auto rows = browser.whole_file_view().shown_rows();
        return rows.empty() ? std::string() : rows.back();
    }
    // Until `shown` holds and a frame has been drawn after it.
    bool drawn_when(const std::function<bool()>& shown) {
        if (!qmtest::run_until(shown, std::chrono::seconds(60))) return false;
        // Counted only after the condition holds, so a frame drawn earlier with the old rows does
        // not pass for the one awaited.
        const int before = draws;
        return qmtest::run_until([&] { return draws > before; }, std::chrono::seconds(5));
    }
};

struct FileRun {
    FileRun(std::string name, std::uint64_t bytes) : label(std::move(name)), size(bytes) {}
    std::string label;
    std::uint64_t size;
    std::vector<double> end, tail, less, drag, hex_first, hex_end;
    double pss = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // An argument that is a number sets the pairs, but never below 3.
    int pairs = 5;
    bool huge = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--huge") == 0)
            huge = true;
        else
            pairs = std::max(3, std::atoi(argv[i]));
    }
    if (!qmbench::open_display(argc, argv, "bench-whole-file")) return fail(1);
    qmtest::TempDir folder;
    std::vector<FileRun> files = {FileRun("100 MB", 100ull << 20), FileRun("1 GB", 1ull << 30)};
    if (huge) files.emplace_back("10 GB", 10ull << 30);

    Pane pane;
    // A log of about 1 MiB is shown first, so that the idle figure already holds the started
    // engine and the growth measured later comes from the large files.
    const std::string small = folder / "small.log";
    write_log(small, 1);
    if (!pane.show(small)) return fail(2);
    qmtest::drain(std::chrono::milliseconds(500));
    const double idle = pss_mi_b();
    // A fixed seed, so the same offsets are dragged to in each run of the benchmark.
    std::mt19937_64 random(7);
    bool all_met = true;

    for (FileRun& file : files) {
        // The number in the label names the file: "100 MB" gives big-100.log and "1 GB" gives
        // big-1.log, the name the appending part below opens.
        const std::string path =
            folder / ("big-" + file.label.substr(0, file.label.find(' ')) + ".log");
        write_log(path, file.size);
        if (!pane.show(path)) return fail(3);
        qm::WholeFileView& view = pane.browser.whole_file_view();
        for (int pair = 0; pair < pairs; ++pair) {
            // Which side goes first alternates.
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == (pair % 2 == 0)) {
                    pane.browser.view_as(qm::ViewAs::standard);
                    drop_cached(path);
                    const auto start = Clock::now();
                    pane.browser.show_file_end();
                    if (!pane.drawn_when([&] { return pane.last_row().ends_with(kLastLine); }))
                        return fail(4);
                    file.end.push_back(seconds_since(start));
                } else {
                    drop_cached(path);
                    file.tail.push_back(time_tail(path));
                    drop_cached(path);
                    file.less.push_back(time_less(path));
                }
            }
            // A drag of the scroll bar to anywhere.
            for (int drag = 0; drag < 4; ++drag) {
                drop_cached(path);
                // The file is longer than file.size, so the offset is always inside it.
                const std::uint64_t offset = random() % file.size;
                const std::string before = pane.last_row();
                const auto start = Clock::now();
                view.scrollbar().get_adjustment()->set_value(static_cast<double>(offset));
                // The new place is known only by its last row being another than before the drag.
                if (!pane.drawn_when([&] { return pane.last_row() != before; })) return fail(5);
                file.drag.push_back(seconds_since(start));
            }
        }
        qmtest::drain(std::chrono::milliseconds(300));
        file.pss = pss_mi_b() - idle;
        // The real size, past file.size by the rounding up to blocks and the last line; the
        // offsets of the hex rows follow from it.
        const std::uint64_t bytes = std::filesystem::file_size(path);
        const int digits = qm::hex_offset_digits(bytes);
        // Only the offset of the last row is compared: it is the number of rows before it times
        // the bytes in a row, cut from a row laid out with no data.
        const std::string last_row_offset =
            qm::hex_row((qm::hex_row_count(bytes) - 1) * qm::kHexRowBytes, "", digits)
                .substr(0, static_cast<std::size_t>(digits));
        // The log begins with "2027", so the start of the first row, its offset and first bytes,
        // can be foretold without reading the file.
        const std::string first_row = qm::hex_row(0, "2027", digits).substr(0, 20);
        for (int pair = 0; pair < pairs; ++pair) {
            drop_cached(path);
            // Back to the standard view before the clock starts, so that each turn measures a real
            // change to hex.
            pane.browser.view_as(qm::ViewAs::standard);
            auto start = Clock::now();
            pane.browser.view_as(qm::ViewAs::hex);
            if (!pane.drawn_when([&] {
                    const auto rows = view.shown_rows();
                    return view.mode() == qm::WholeFileMode::hex && !rows.empty() &&
                           rows.front().starts_with(first_row);
                }))
                return fail(6);
            file.hex_first.push_back(seconds_since(start));
            drop_cached(path);
            start = Clock::now();
            pane.browser.show_file_end();
            if (!pane.drawn_when([&] { return pane.last_row().starts_with(last_row_offset); }))
                return fail(7);
            file.hex_end.push_back(seconds_since(start));
        }
        // The greater of the readings after the text part and after the hex part is the one
        // judged.
        file.pss = std::max(file.pss, pss_mi_b() - idle);
        pane.browser.view_as(qm::ViewAs::standard);
        // Only the 10 GB file is over 2 GiB and goes at once; big-1.log has to stay for the part
        // below.
        if (file.size > (2ull << 30)) std::remove(path.c_str());
    }

    // A line appended while following, to the frame that shows it.
    std::vector<double> appended;
    {
        const std::string path = folder / "big-1.log";
        if (!pane.show(path)) return fail(8);
        pane.browser.follow_file_end(true);
        for (int i = 0; i < pairs; ++i) {
            // Each line has its own number, so the one before it cannot satisfy the wait.
            const std::string line = "appended line " + std::to_string(i);
            const auto start = Clock::now();
            {
                // The stream's own block closes it, and so writes the line out, before the wait
                // begins. The clock runs from before the opening.
                std::ofstream out(path, std::ios::app);
                out << line << "\n";
            }
            if (!pane.drawn_when([&] { return pane.last_row().ends_with(line); })) return fail(9);
            appended.push_back(seconds_since(start));
        }
        pane.browser.follow_file_end(false);
    }

    std::printf("whole-file view, %d pairs, files dropped from the page cache before each run\n",
                pairs);
    for (const FileRun& file : files) {
        const double end = median(file.end);
        const double drag = median(file.drag);
        // The drag goal is for any drag, so the slowest is judged, while the end and the hex end
        // are judged by their medians.
        const double drag_worst = *std::max_element(file.drag.begin(), file.drag.end());
        std::printf(
            "%-7s end shown %.3f s (tail -n 50 %.3f s, less +G %.3f s)  drag anywhere "
            "median %.4f s, worst %.4f s  hex first screen %.3f s, end %.3f s  PSS %+.1f "
            "MiB over idle\n",
            file.label.c_str(), end, median(file.tail), median(file.less), drag, drag_worst,
            median(file.hex_first), median(file.hex_end), file.pss);
        // The times of tail and less are printed for comparison and play no part in the goals.
        const bool met =
            end <= 1.0 && drag_worst <= 0.1 && median(file.hex_end) <= 1.0 && file.pss <= 64;
        all_met = all_met && met;
        std::printf(
            "        goals (end and hex end within 1 s, any drag within 0.1 s, PSS "
            "within 64 MiB): %s\n",
            met ? "met" : "NOT met");
    }
    const double follow = median(appended);
    std::printf("appended line shown while following: median %.3f s, worst %.3f s (goal 1 s: %s)\n",
                follow, *std::max_element(appended.begin(), appended.end()),
                follow <= 1.0 ? "met" : "NOT met");
    // 0 when every goal is met, 2 when one is missed; fail gives 1 for a run that did not get
    // through.
    return all_met && follow <= 1.0 ? 0 : 2;
}
