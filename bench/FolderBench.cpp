// folder panes benchmark: the file list opening folders of 10,000, 100,000 (and on request
// 1,000,000) files on a tmpfs against two floors in the same run, GIO's own asynchronous
// enumeration of the same attributes and a bare getdents64 + statx loop; the time to the first
// rows and to all rows present and sorted, the longest main-loop stall in each phase (opening,
// leaving, the hidden-files toggle on and off, a burst of 1,000 files made within a second and
// one of 4,096 made at once, which the watch follows with a comparison of every item), memory
// per row; the CPU that a busy folder costs; the longest dispatch of starting on each folder, as
// the program does with a window whose tree and list open it; and the folder tree expanding a
// node of 10,000 subfolders.
// Pairs alternate which side goes first. QM_READING_THREADS=n reads folders with n threads in
// place of one per core, to compare.
#include "BenchSetup.h"
#include "StallMeter.h"
#include "Statistics.h"
#include "base/Allocator.h"
#include "base/GHandles.h"
#include "folders/LocalFolder.h"
#include "folders/reading/FolderEntries.h"
#include "folders/reading/FolderReader.h"
#include "folders/reading/FolderWatch.h"
#include "folders/views/FileList.h"
#include "folders/views/FolderPanes.h"
#include "folders/views/FolderTree.h"

#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// The kernel's record, its name following the fixed part.
struct linux_dirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

namespace {

using qmbench::Clock;
using qmbench::median;
using qmbench::seconds;
using qmbench::StallMeter;

struct Run {
    double seconds;
    double stall;
    double leaveStall = 0;  // the list: moving on to another folder afterwards
    double firstRows = 0;   // the list: until the first rows are in the view
};

void make_empty_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0 || ::close(fd) != 0) std::abort();
}

void make_files(const std::string& folder, int count) {
    static const char* extensions[] = {".txt", ".htm", ".html", ".png", ".jpg",
                                       ".pdf", ".c",   ".md",   ".url", ".xml"};
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    for (int i : order) {
        make_empty_file(folder + "/Document " + std::to_string(i) + extensions[i % 10]);
    }
}

// GIO alone: the same attributes and batch size, nothing done with what it gives.
struct FloorState {
    qm::GObjectRef<GFileEnumerator> enumerator;
    bool done = false;
};

void on_floor_files(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<FloorState*>(data);
    qm::GObjectListPtr files(
        g_file_enumerator_next_files_finish(G_FILE_ENUMERATOR(source), result, nullptr));
    if (!files) {
        state->done = true;
        return;
    }
    g_file_enumerator_next_files_async(state->enumerator.get(), qm::FolderReader::kBatchSize,
                                       G_PRIORITY_DEFAULT, nullptr, on_floor_files, state);
}

void on_floor_enumerating(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<FloorState*>(data);
    state->enumerator = qm::GObjectRef<GFileEnumerator>::adopt(
        g_file_enumerate_children_finish(G_FILE(source), result, nullptr));
    g_file_enumerator_next_files_async(state->enumerator.get(), qm::FolderReader::kBatchSize,
                                       G_PRIORITY_DEFAULT, nullptr, on_floor_files, state);
}

// The kernel's pace: names in 32 KiB batches straight from getdents64, one statx per entry for
// what the columns need, nothing kept.
double kernel_floor_run(const std::string& folder) {
    auto start = Clock::now();
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) std::abort();
    alignas(8) char buffer[32768];
    long entries = 0;
    for (;;) {
        long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got <= 0) break;
        for (long at = 0; at < got;) {
            auto* entry = reinterpret_cast<linux_dirent64*>(buffer + at);
            at += entry->d_reclen;
            struct statx info {};
            if (::statx(fd, entry->d_name, AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE | STATX_MTIME,
                        &info) == 0)
                ++entries;
        }
    }
    ::close(fd);
    if (entries == 0) std::abort();
    return seconds(Clock::now() - start);
}

// Runs the main loop for a while without polling it, so that only the list's own work costs
// CPU time meanwhile.
void sleep_in_main_loop(std::chrono::milliseconds time) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_timeout_add(
        static_cast<guint>(time.count()),
        [](gpointer data) {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
}

// Heap bytes in use: what rows cost, whatever holds them.
long heap_in_use() {
    ::malloc_trim(0);
    return static_cast<long>(::mallinfo2().uordblks);
}

Run floor_run(const std::string& folder, StallMeter& meter) {
    FloorState state;
    meter.reset();
    auto start = Clock::now();
    auto file = qm::GObjectRef<GFile>::adopt(g_file_new_for_path(folder.c_str()));
    g_file_enumerate_children_async(file.get(), qm::kFolderEntryAttributes, G_FILE_QUERY_INFO_NONE,
                                    G_PRIORITY_DEFAULT, nullptr, on_floor_enumerating, &state);
    qmtest::run_until([&] { return state.done; }, std::chrono::minutes(5));
    return Run{seconds(Clock::now() - start), meter.longest()};
}

bool sorted_and_complete(qm::FileList& list, int count) {
    if (list.row_count() != count) return false;
    std::string previous;
    for (int row = 0; row < list.row_count(); ++row) {
        std::string key = qm::file_name_sort_key(list.shown_name(row));
        if (row > 0 && key < previous) return false;
        previous = std::move(key);
    }
    return true;
}

Run list_run(qm::FileList& list, const std::string& folder, const std::string& empty, int count) {
    StallMeter meter;
    meter.reset();
    list.set_folder(empty);  // the previous rows go, measured on their own
    qmtest::run_until([&] { return list.loaded(); });
    qmtest::drain(std::chrono::milliseconds(200));
    double leaveStall = meter.longest();

    meter.reset();
    auto start = Clock::now();
    list.set_folder(folder);
    double firstRows = 0;
    qmtest::run_until(
        [&] {
            if (firstRows == 0 && list.row_count() > 0) firstRows = seconds(Clock::now() - start);
            return list.loaded();
        },
        std::chrono::minutes(5));
    Run run{seconds(Clock::now() - start), 0};
    run.firstRows = firstRows;
    qmtest::drain(std::chrono::milliseconds(300));  // the rows drawn after they arrive count too
    run.stall = meter.longest();
    run.leaveStall = leaveStall;
    if (!sorted_and_complete(list, count)) {
        std::fprintf(stderr, "the list is not complete and sorted (%d rows)\n", list.row_count());
        std::exit(1);
    }
    return run;
}

Run tree_run(Gtk::Box& box, const std::string& parent, const std::string& folder) {
    qm::FolderTree tree;
    box.pack_start(tree, true, true);
    tree.show();
    tree.set_path(parent);
    qmtest::drain(std::chrono::milliseconds(200));

    StallMeter meter;
    meter.reset();
    auto start = Clock::now();
    tree.set_path(folder);  // expands the folder's node one level: its 10,000 subfolders
    Run run{seconds(Clock::now() - start), 0};
    qmtest::drain(std::chrono::milliseconds(1000));
    run.stall = meter.longest();
    box.remove(tree);
    return run;
}

double read_now_run(const std::string& folder) {
    auto start = Clock::now();
    auto file = qm::GObjectRef<GFile>::adopt(g_file_new_for_path(folder.c_str()));
    auto children = qm::GObjectRef<GFileEnumerator>::adopt(g_file_enumerate_children(
        file.get(), qm::kSubfolderAttributes, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    while (auto info = qm::GObjectRef<GFileInfo>::adopt(
               g_file_enumerator_next_file(children.get(), nullptr, nullptr))) {
    }
    return seconds(Clock::now() - start);
}

// Starting on the folder: a new window's tree and list open it as the program's start does,
// before the window is first shown. The longest dispatch from then until every row is in, the
// call that opens it included (the program makes it within one dispatch).
double startup_dispatch(const std::string& folder) {
    StallMeter meter;
    double longest = 0;
    {
        Gtk::Window window;
        Gtk::Paned panes(Gtk::ORIENTATION_VERTICAL);
        window.add(panes);
        window.set_default_size(900, 700);
        meter.reset();
        qm::FolderPanes folder_panes;
        panes.pack1(folder_panes.tree(), true, false);
        panes.pack2(folder_panes.list(), true, false);
        panes.set_position(300);
        folder_panes.open_location(folder);
        window.show_all();
        qmtest::run_until([&] { return folder_panes.list().loaded(); }, std::chrono::minutes(5));
        qmtest::drain(
            std::chrono::milliseconds(300));  // the rows drawn after they arrive count too
        longest = meter.longest();
        window.remove();
    }
    qmtest::drain(std::chrono::milliseconds(500));  // the panes' rows are freed on a worker
    return longest;
}

// One folder size: pairs of (GIO, kernel floor, the list), alternating which goes first.
bool list_scale(qm::FileList& list, const std::string& folder, const std::string& empty, int count,
                int pairs) {
    StallMeter floorMeter;
    floor_run(folder, floorMeter);  // warm the caches; not counted
    kernel_floor_run(folder);
    list_run(list, folder, empty, count);
    std::vector<double> gio, kernel, all, first, ratios;
    double openStall = 0, leaveStall = 0;
    long heapBefore = 0, heapAfter = 0;
    for (int i = 0; i < pairs; ++i) {
        Run floor{}, listed{};
        double bare = 0;
        if (i % 2 == 0) {
            floor = floor_run(folder, floorMeter);
            bare = kernel_floor_run(folder);
            list.set_folder(empty);
            qmtest::run_until([&] { return list.loaded(); });
            qmtest::drain(std::chrono::milliseconds(500));  // the rows are freed on a worker
            heapBefore = heap_in_use();
            listed = list_run(list, folder, empty, count);
            heapAfter = heap_in_use();
        } else {
            listed = list_run(list, folder, empty, count);
            floor = floor_run(folder, floorMeter);
            bare = kernel_floor_run(folder);
        }
        gio.push_back(floor.seconds);
        kernel.push_back(bare);
        all.push_back(listed.seconds);
        first.push_back(listed.firstRows);
        ratios.push_back(listed.seconds / floor.seconds);
        openStall = std::max(openStall, listed.stall);
        leaveStall = std::max(leaveStall, listed.leaveStall);
        std::printf(
            "  pair %d: GIO %.3f s  getdents+statx %.3f s | list: first rows %.3f s, all "
            "sorted %.3f s  ratio to GIO %.2f  stall open %.0f ms, leave %.0f ms\n",
            i + 1, floor.seconds, bare, listed.firstRows, listed.seconds, ratios.back(),
            listed.stall * 1000, listed.leaveStall * 1000);
    }
    // Leaving the big folder is measured as the next pair's first step; once more here.
    list.set_folder(folder);
    qmtest::run_until([&] { return list.loaded(); }, std::chrono::minutes(5));
    Run last = list_run(list, empty, empty, 0);
    leaveStall = std::max(leaveStall, last.leaveStall);
    double perRow = static_cast<double>(heapAfter - heapBefore) / count;
    // The ratio's goal is set for large folders: 10,000 files take GIO some 50 ms, most of them
    // fixed costs on both sides.
    const bool ratioMet = count < 100000 || median(ratios) <= 0.5;
    bool met = ratioMet && median(first) <= 0.1 && openStall < 0.05 && leaveStall < 0.05;
    // GIO's time in this process has two modes, some 0.3 and 0.5 s at 100,000 files, which can
    // change within a run: the ratio to its fastest run says how the list stands to the faster.
    const double fastestGio = *std::min_element(gio.begin(), gio.end());
    std::printf(
        "%d files: median GIO %.3f s (fastest %.3f s), getdents+statx %.3f s, list first rows "
        "%.3f s, all sorted %.3f s; ratio to GIO %.2f (goal <= 0.50 from 100,000 files; to "
        "GIO's fastest run %.2f), first rows goal <= 0.100 s; "
        "longest stall opening %.0f ms, leaving %.0f ms (goal < 50 ms); heap %.0f bytes "
        "per row -> %s\n",
        count, median(gio), fastestGio, median(kernel), median(first), median(all), median(ratios),
        median(all) / fastestGio, openStall * 1000, leaveStall * 1000, perRow,
        met ? "met" : "NOT met");
    return met;
}

// Each phase's longest stall on a 100,000-file folder: the hidden files turned on and off, a
// burst of 1,000 files made within a second, leaving the folder; and the CPU that one file made
// and removed every 100 ms costs. False when a goal is not met.
bool phases(qm::FileList& list, const std::string& folder, const std::string& empty) {
    ::mkdir(folder.c_str(), 0755);
    make_files(folder, 100000);
    for (int i = 0; i < 1000; ++i) {  // hidden files for the toggle to add and take away
        make_empty_file(folder + "/.hidden " + std::to_string(i));
    }
    list.set_folder(folder);
    qmtest::run_until([&] { return list.loaded(); }, std::chrono::minutes(5));
    qmtest::drain(std::chrono::milliseconds(300));
    auto meter = std::make_unique<StallMeter>();
    std::vector<std::pair<std::string, double>> stalls;

    for (bool on : {true, false}) {
        meter->reset();
        auto start = Clock::now();
        list.set_shown_kinds(on ? qm::ItemKinds{qm::ItemKind::non_folders, qm::ItemKind::hidden}
                                : qm::ItemKinds{qm::ItemKind::non_folders});
        qmtest::run_until([&] { return list.loaded(); }, std::chrono::minutes(5));
        double took = seconds(Clock::now() - start);
        qmtest::drain(std::chrono::milliseconds(300));
        stalls.emplace_back(on ? "hidden files on" : "hidden files off", meter->longest());
        std::printf("%s, 100,000 files: %.3f s, %d rows, longest stall %.0f ms\n",
                    stalls.back().first.c_str(), took, list.row_count(),
                    stalls.back().second * 1000);
    }
    list.select_row(50000);
    list.view().scroll_to_row(Gtk::TreePath("50000"));
    qmtest::drain(std::chrono::milliseconds(300));

    meter->reset();
    auto start = Clock::now();
    const int before = list.row_count();
    for (int i = 0; i < 1000; ++i) {
        make_empty_file(folder + "/burst " + std::to_string(i) + ".txt");
        if (i % 20 == 19) qmtest::drain(std::chrono::milliseconds(20));  // 1,000 in about a second
    }
    double made = seconds(Clock::now() - start);
    bool all = qmtest::run_until([&] { return list.row_count() == before + 1000; },
                                 std::chrono::minutes(1));
    stalls.emplace_back("watch burst", meter->longest());
    std::printf(
        "watch burst of 1,000 files made in %.2f s: rows %s after %.3f s, longest stall "
        "%.0f ms, selection %s\n",
        made, all ? "all in" : "NOT all in", seconds(Clock::now() - start),
        stalls.back().second * 1000, list.selected_row() ? "kept" : "LOST");

    // A burst large enough that the watch, once the folder is quiet, has every item compared
    // with a whole reading of the folder.
    meter->reset();
    start = Clock::now();
    const int beforeBig = list.row_count();
    const int big = static_cast<int>(qm::FolderWatch::kBurstMayLoseReports);
    for (int i = 0; i < big; ++i) {
        make_empty_file(folder + "/big burst " + std::to_string(i) + ".txt");
    }
    all = qmtest::run_until([&] { return list.row_count() == beforeBig + big; },
                            std::chrono::minutes(1));
    qmtest::drain(std::chrono::milliseconds(qm::FolderWatch::kQuietMilliseconds + 1000));
    stalls.emplace_back("large burst and check", meter->longest());
    std::printf(
        "burst of %d files at once, then every item compared: rows %s after %.3f s, longest "
        "stall %.0f ms, selection %s\n",
        big, all ? "all in" : "NOT all in", seconds(Clock::now() - start),
        stalls.back().second * 1000, list.selected_row() ? "kept" : "LOST");
    meter.reset();  // its 1 ms ticks would be counted as the list's work

    // One file made and removed every 100 ms for 5 s: the process's CPU time meanwhile.
    std::clock_t cpu = std::clock();
    start = Clock::now();
    for (int i = 0; i < 25; ++i) {
        std::string name = folder + "/busy.txt";
        make_empty_file(name);
        sleep_in_main_loop(std::chrono::milliseconds(100));
        ::unlink(name.c_str());
        sleep_in_main_loop(std::chrono::milliseconds(100));
    }
    double wall = seconds(Clock::now() - start);
    double used = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    std::printf(
        "a file made and removed every 100 ms in 100,000: %.1f %% of a core (goal < 10 %%)\n",
        100 * used / wall);

    meter = std::make_unique<StallMeter>();
    meter->reset();
    list.set_folder(empty);
    qmtest::run_until([&] { return list.loaded(); });
    qmtest::drain(std::chrono::milliseconds(500));
    stalls.emplace_back("leaving it", meter->longest());
    std::printf("leaving it: longest stall %.0f ms\n", stalls.back().second * 1000);
    std::filesystem::remove_all(folder);

    bool met = used / wall < 0.10;
    std::printf("phases' longest stalls (goal < 50 ms):");
    for (const auto& [phase, stall] : stalls) {
        std::printf(" %s %.0f ms;", phase.c_str(), stall * 1000);
        met = met && stall < 0.05;
    }
    std::printf(" -> %s\n", met ? "met" : "NOT met");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    qm::return_small_frees_at_once();  // as the program does at start
    if (!qmbench::open_display(argc, argv, "bench-folders")) return 1;
    if (const char* threads = std::getenv("QM_READING_THREADS"))
        qm::set_folder_reading_threads(static_cast<std::size_t>(std::atoi(threads)));
    const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
    std::vector<int> counts{10000, 100000};
    if (argc > 2 && std::string(argv[2]) == "--million") counts.push_back(1000000);
    const int folderCount = 10000;

    qmtest::TempDir dir;
    const std::string folders = dir / "folders", empty = dir / "empty";
    for (const std::string& f : {folders, empty}) ::mkdir(f.c_str(), 0755);
    std::printf("in %s\n", dir.path().c_str());
    qmbench::make_folders(folders, folderCount);

    Gtk::Window window;
    Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
    qm::FileList list;
    box.pack_start(list, true, true);
    window.add(box);
    window.set_default_size(900, 700);
    window.show_all();
    qmtest::drain(std::chrono::milliseconds(300));

    bool met = true;
    for (int count : counts) {
        std::string folder = dir / ("files-" + std::to_string(count));
        ::mkdir(folder.c_str(), 0755);
        std::printf("\nmaking %d files\n", count);
        make_files(folder, count);
        met = list_scale(list, folder, empty, count, count >= 1000000 ? 3 : pairs) && met;
        double startStall = 0;
        std::printf("starting on it:");
        for (int i = 0; i < 3; ++i) {
            const double stall = startup_dispatch(folder);
            startStall = std::max(startStall, stall);
            std::printf(" %.0f ms", stall * 1000);
        }
        std::printf("; longest dispatch %.0f ms (goal < 50 ms)\n", startStall * 1000);
        met = startStall < 0.05 && met;
        list.set_folder(empty);
        qmtest::run_until([&] { return list.loaded(); });
        std::filesystem::remove_all(folder);
    }
    met = phases(list, dir / "phases", empty) && met;

    std::vector<double> treeTimes, readTimes, treeRatios;
    double treeStall = 0;
    std::printf("\ntree node of %d subfolders (plain enumeration | expanding the node)\n",
                folderCount);
    read_now_run(folders);
    for (int i = 0; i < pairs; ++i) {
        double read = read_now_run(folders);
        Run expanded = tree_run(box, dir.path(), folders);
        treeRatios.push_back(expanded.seconds / read);
        treeStall = std::max(treeStall, expanded.stall);
        std::printf(
            "  run %d: enumeration %.3f s | expand %.3f s  ratio %.2f  longest stall %.0f ms\n",
            i + 1, read, expanded.seconds, treeRatios.back(), expanded.stall * 1000);
    }
    std::printf("tree: median ratio %.2f, longest stall %.0f ms (goal < 50 ms)\n",
                median(treeRatios), treeStall * 1000);

    std::printf("\nlist goals %s\n", met ? "met" : "NOT met");
    return met ? 0 : 2;
}
