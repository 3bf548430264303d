// start-up benchmark: Quillmere against two floors, all showing "about:blank": a bare window
// with one web view (the floor of the first document), and a window of the program's shape that
// draws itself before it makes its web view (the floor of the first frame). The three are started
// in turn, each as a fresh process on settings, cache and data folders of its own, and compared
// round by round.
//
//   quillmere_startup_bench FLOOR WINDOW_FIRST PROGRAM [--pairs N]   (N: 12 by default, 10 at
//   least)

#include "Statistics.h"
#include "SubjectRun.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using qmbench::median;

constexpr double kGoalRatio = 1.05;
constexpr double kGoalFrameRatio = 1.10;
constexpr double kGoalExtraMiB = 25;
constexpr double kGoalExtraPssMiB = 10;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "qm-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Subject {
    const char* name;
    fs::path program;
    fs::path settingsFile;  // removed before each start; empty for the floor, which has none
    std::vector<qmbench::RunResult> runs;
};

double mi_b(long kib) { return static_cast<double>(kib) / 1024; }

// The inherited environment with the user's settings, cache and data folders moved into `home`,
// so neither subject reads or writes the real ones.
std::vector<std::string> run_environment(const fs::path& home) {
    const char* moved[] = {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        bool replaced = std::any_of(std::begin(moved), std::end(moved), [&](const char* name) {
            return text.rfind(std::string(name) + "=", 0) == 0;
        });
        if (!replaced) environment.push_back(text);
    }
    for (const char* name : moved) {
        fs::path folder = home / name;
        fs::create_directories(folder);
        environment.push_back(std::string(name) + "=" + folder.string());
    }
    return environment;
}

qmbench::RunResult run_fresh(const Subject& subject, const fs::path& work, int number) {
    if (!subject.settingsFile.empty()) fs::remove(subject.settingsFile);
    fs::path home = work / ("run-" + std::to_string(number));
    qmbench::RunRequest request;
    request.program = subject.program.string();
    request.environment = run_environment(home);
    request.logPath = (home / "stderr.log").string();
    qmbench::RunResult result = qmbench::run_once(request);
    fs::remove_all(home);
    return result;
}

std::vector<double> field(const Subject& subject, double (*of)(const qmbench::RunResult&)) {
    std::vector<double> values;
    for (const auto& run : subject.runs) values.push_back(of(run));
    return values;
}

void print_summary(const Subject& floor, const Subject& windowFirst, const Subject& program) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < floor.runs.size(); ++i) {
        ratios.push_back(program.runs[i].seconds / floor.runs[i].seconds);
    }
    double ratio = median(ratios);
    auto seconds = [](const qmbench::RunResult& r) { return r.seconds; };
    auto peak = [](const qmbench::RunResult& r) { return mi_b(r.peakKiB); };
    double floorPeak = median(field(floor, peak));
    double programPeak = median(field(program, peak));

    std::printf("\nfirst document, median    %-9s %6.3f s   %-9s %6.3f s   %-9s %6.3f s\n",
                floor.name, median(field(floor, seconds)), windowFirst.name,
                median(field(windowFirst, seconds)), program.name, median(field(program, seconds)));
    std::printf("median ratio              %.3f   (goal <= %.2f: %s)\n", ratio, kGoalRatio,
                ratio <= kGoalRatio ? "met" : "MISSED");
    auto frame = [](const qmbench::RunResult& r) { return r.frameSeconds.value_or(NAN); };
    std::vector<double> frameRatios;
    for (std::size_t i = 0; i < windowFirst.runs.size(); ++i)
        frameRatios.push_back(frame(program.runs[i]) / frame(windowFirst.runs[i]));
    const double frameRatio = median(frameRatios);
    std::printf("first frame, median       %-9s %6.3f s   %-9s %6.3f s   %-9s %6.3f s\n",
                floor.name, median(field(floor, frame)), windowFirst.name,
                median(field(windowFirst, frame)), program.name, median(field(program, frame)));
    std::printf("median ratio to %-9s %.3f   (goal <= %.2f: %s)\n", windowFirst.name, frameRatio,
                kGoalFrameRatio, frameRatio <= kGoalFrameRatio ? "met" : "MISSED");
    std::printf("peak memory (VmHWM), UI process, median\n");
    std::printf(
        "                          %-9s %6.1f MiB %-9s %6.1f MiB  %+.1f MiB (goal <= +%.0f: %s)\n",
        floor.name, floorPeak, program.name, programPeak, programPeak - floorPeak, kGoalExtraMiB,
        programPeak - floorPeak <= kGoalExtraMiB ? "met" : "MISSED");

    bool allPss = true;
    for (const Subject* s : {&floor, &program}) {
        for (const auto& run : s->runs) allPss = allPss && run.treePssKiB.has_value();
    }
    if (!allPss) {
        std::printf("PSS of the process tree: not readable here\n");
        return;
    }
    auto pss = [](const qmbench::RunResult& r) { return mi_b(*r.treePssKiB); };
    double floorPss = median(field(floor, pss));
    double programPss = median(field(program, pss));
    std::printf("PSS, UI + web + network processes, median\n");
    std::printf(
        "                          %-9s %6.1f MiB %-9s %6.1f MiB  %+.1f MiB (goal <= +%.0f: %s)\n",
        floor.name, floorPss, program.name, programPss, programPss - floorPss, kGoalExtraPssMiB,
        programPss - floorPss <= kGoalExtraPssMiB ? "met" : "MISSED");
}

int run(const fs::path& floorProgram, const fs::path& windowFirstProgram, const fs::path& quillmere,
        int pairs) {
    qmbench::adopt_orphans();
    TempFolder work;
    // The program runs from a folder of its own, where its settings file goes.
    fs::path app = work.path() / "app";
    fs::create_directories(app);
    fs::copy_file(quillmere, app / quillmere.filename());
    // Its modules go where an installed program has them, below the folder above its own.
    const fs::path build = fs::canonical(quillmere).parent_path().parent_path();
    const fs::path modules = work.path() / "lib" / "quillmere";
    fs::create_directories(modules);
    fs::copy_file(build / "engine" / "quillmere-engine.so", modules / "quillmere-engine.so");
    fs::copy(build / "web-extensions", modules / "web-extensions", fs::copy_options::recursive);

    Subject floor{"floor", floorProgram, {}, {}};
    Subject windowFirst{"win-first", windowFirstProgram, {}, {}};
    // The program keeps its settings file beside itself: no run finds one left by another.
    Subject program{"quillmere", app / quillmere.filename(), app / "Quillmere.ini", {}};
    int number = 0;
    // One start each first, unmeasured, so both find the libraries in the page cache.
    for (const Subject* subject : {&floor, &windowFirst, &program})
        run_fresh(*subject, work.path(), ++number);

    std::printf(
        "round  floor (s)  quillmere (s)  ratio   peak MiB floor/quillmere   first frame (s) "
        "floor/win-first/quillmere\n");
    for (int round = 1; round <= pairs; ++round) {
        // The order turns each round, so none always follows the same one's exit.
        std::vector<Subject*> order{&floor, &windowFirst, &program};
        std::rotate(order.begin(), order.begin() + round % 3, order.end());
        for (Subject* subject : order)
            subject->runs.push_back(run_fresh(*subject, work.path(), ++number));
        const auto& f = floor.runs.back();
        const auto& w = windowFirst.runs.back();
        const auto& q = program.runs.back();
        std::printf("%4d   %9.3f  %13.3f  %5.3f   %6.1f / %6.1f            %5.3f / %5.3f / %5.3f\n",
                    round, f.seconds, q.seconds, q.seconds / f.seconds, mi_b(f.peakKiB),
                    mi_b(q.peakKiB), f.frameSeconds.value_or(NAN), w.frameSeconds.value_or(NAN),
                    q.frameSeconds.value_or(NAN));
        std::fflush(stdout);
    }
    print_summary(floor, windowFirst, program);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FLOOR WINDOW_FIRST PROGRAM [--pairs N]\n", argv[0]);
        return 2;
    }
    int pairs = 12;
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pairs") == 0) pairs = std::max(10, std::atoi(argv[i + 1]));
    }
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        // without one, each subject would start a bus of its own that outlives it.
        std::fprintf(stderr, "%s: run it in a D-Bus session (dbus-run-session)\n", argv[0]);
        return 2;
    }
    try {
        return run(fs::absolute(argv[1]), fs::absolute(argv[2]), fs::absolute(argv[3]), pairs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillmere_startup_bench: %s\n", e.what());
        return 1;
    }
}
