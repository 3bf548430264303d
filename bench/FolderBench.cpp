// folder panes benchmark: the file list opening a folder of 100,000 files against GIO's own
// asynchronous enumeration of the same attributes in the same run, and the folder tree
// expanding a node of 10,000 subfolders against a plain enumeration of them. Prints times,
// their median ratio and the longest time the main loop went without running.
#include "Statistics.h"
#include "base/GHandles.h"
#include "folders/FolderEntries.h"
#include "folders/FolderReader.h"
#include "folders/views/FileList.h"
#include "folders/views/FolderTree.h"

#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using qmbench::median;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Records the longest gap between runs of a high-priority 1 ms timeout: how long the main
// loop was kept from running.
class StallMeter {
public:
    StallMeter() : source_(g_timeout_add_full(G_PRIORITY_HIGH, 1, on_tick, this, nullptr)) {}
    void reset() {
        last_ = Clock::now();
        longest_ = {};
    }
    double longest() const { return seconds(longest_); }

private:
    static gboolean on_tick(gpointer self) {
        auto* meter = static_cast<StallMeter*>(self);
        auto now = Clock::now();
        meter->longest_ = std::max(meter->longest_, now - meter->last_);
        meter->last_ = now;
        return G_SOURCE_CONTINUE;
    }
    qm::SourceId source_;
    Clock::time_point last_ = Clock::now();
    Clock::duration longest_{};
};

struct Run {
    double seconds;
    double stall;
    double leaveStall = 0;  // the list: moving on to another folder afterwards
};

void make_files(const std::string& folder, int count) {
    static const char* extensions[] = {".txt", ".htm", ".html", ".png", ".jpg",
                                       ".pdf", ".c",   ".md",   ".url", ".xml"};
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    for (int i : order) {
        std::string name = folder + "/Document " + std::to_string(i) + extensions[i % 10];
        int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0 || ::close(fd) != 0) std::abort();
    }
}

void make_folders(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i)
        if (::mkdir((folder + "/Folder " + std::to_string(i)).c_str(), 0755) != 0) std::abort();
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
    qmtest::run_until([&] { return list.loaded(); }, std::chrono::minutes(5));
    Run run{seconds(Clock::now() - start), 0};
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

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "needs a display (run it through scripts/bench-folders)\n");
        return 1;
    }
    Gtk::Main::init_gtkmm_internals();
    const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    const int fileCount = 100000, folderCount = 10000;

    qmtest::TempDir dir;
    const std::string files = dir / "files", folders = dir / "folders", empty = dir / "empty";
    for (const std::string& f : {files, folders, empty}) ::mkdir(f.c_str(), 0755);
    std::printf("making %d files and %d folders in %s\n", fileCount, folderCount,
                dir.path().c_str());
    make_files(files, fileCount);
    make_folders(folders, folderCount);

    Gtk::Window window;
    Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
    qm::FileList list;
    box.pack_start(list, true, true);
    window.add(box);
    window.set_default_size(900, 700);
    window.show_all();
    qmtest::drain(std::chrono::milliseconds(300));

    StallMeter floorMeter;
    floor_run(files, floorMeter);  // warm the caches; not counted
    list_run(list, files, empty, fileCount);
    std::vector<double> ratios;
    double longestStall = 0, leaveStall = 0;
    std::printf("\nlist of %d files (GIO alone | the list: all rows present and sorted)\n",
                fileCount);
    for (int i = 0; i < pairs; ++i) {
        Run floor = floor_run(files, floorMeter);
        Run listed = list_run(list, files, empty, fileCount);
        ratios.push_back(listed.seconds / floor.seconds);
        longestStall = std::max(longestStall, listed.stall);
        leaveStall = std::max(leaveStall, listed.leaveStall);
        std::printf("  pair %d: GIO %.3f s | list %.3f s  ratio %.2f  longest stall %.0f ms\n",
                    i + 1, floor.seconds, listed.seconds, ratios.back(), listed.stall * 1000);
    }
    std::printf("list: median ratio %.2f (goal < 2.00), longest stall %.0f ms (goal < 100 ms)\n",
                median(ratios), longestStall * 1000);
    std::printf("list: longest stall leaving the folder for another %.0f ms\n", leaveStall * 1000);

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
    std::printf("tree: median ratio %.2f, longest stall %.0f ms\n", median(treeRatios),
                treeStall * 1000);

    bool met = median(ratios) < 2.0 && longestStall < 0.1;
    std::printf("\nlist goals %s\n", met ? "met" : "NOT met");
    return met ? 0 : 2;
}
