// Folder panes benchmark: the file list opening a folder of 100,000 files against GIO's own
// asynchronous enumeration of the same attributes in the same run, and the folder tree
// expanding a node of 10,000 subfolders against a plain enumeration of them. Prints times,
// their median ratio and the longest time the main loop went without running.
#include "platform/FolderEntries.h"
#include "platform/FolderReader.h"
#include "platform/GHandles.h"
#include "platform/ShellListView.h"
#include "platform/ShellTreeView.h"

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

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Records the longest gap between runs of a high-priority 1 ms timeout: how long the main
// loop was kept from running.
class TStallMeter {
public:
    TStallMeter() : source_(g_timeout_add_full(G_PRIORITY_HIGH, 1, OnTick, this, nullptr)) {}
    void Reset() {
        last_ = Clock::now();
        longest_ = {};
    }
    double Longest() const { return Seconds(longest_); }

private:
    static gboolean OnTick(gpointer self) {
        auto* meter = static_cast<TStallMeter*>(self);
        auto now = Clock::now();
        meter->longest_ = std::max(meter->longest_, now - meter->last_);
        meter->last_ = now;
        return G_SOURCE_CONTINUE;
    }
    qm::TSourceId source_;
    Clock::time_point last_ = Clock::now();
    Clock::duration longest_{};
};

struct TRun {
    double seconds;
    double stall;
    double leaveStall = 0;  // the list: moving on to another folder afterwards
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void MakeFiles(const std::string& folder, int count) {
    static const char* extensions[] = {".txt", ".htm", ".html", ".png", ".jpg", ".pdf", ".c", ".md", ".url", ".xml"};
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    for (int i : order) {
        std::string name = folder + "/Document " + std::to_string(i) + extensions[i % 10];
        int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0 || ::close(fd) != 0) std::abort();
    }
}

void MakeFolders(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i)
        if (::mkdir((folder + "/Folder " + std::to_string(i)).c_str(), 0755) != 0) std::abort();
}

// GIO alone: the same attributes and batch size, nothing done with what it gives.
struct TFloorState {
    qm::TGObject<GFileEnumerator> enumerator;
    bool done = false;
};

void OnFloorFiles(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<TFloorState*>(data);
    GList* files = g_file_enumerator_next_files_finish(G_FILE_ENUMERATOR(source), result, nullptr);
    if (!files) {
        state->done = true;
        return;
    }
    g_file_enumerator_next_files_async(state->enumerator.get(), qm::TFolderReader::kBatchSize, G_PRIORITY_DEFAULT,
                                       nullptr, OnFloorFiles, state);
    g_list_free_full(files, g_object_unref);
}

void OnFloorEnumerating(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<TFloorState*>(data);
    state->enumerator.reset(g_file_enumerate_children_finish(G_FILE(source), result, nullptr));
    g_file_enumerator_next_files_async(state->enumerator.get(), qm::TFolderReader::kBatchSize, G_PRIORITY_DEFAULT,
                                       nullptr, OnFloorFiles, state);
}

TRun FloorRun(const std::string& folder, TStallMeter& meter) {
    TFloorState state;
    meter.Reset();
    auto start = Clock::now();
    qm::TGObject<GFile> file(g_file_new_for_path(folder.c_str()));
    g_file_enumerate_children_async(file.get(), qm::kFolderEntryAttributes, G_FILE_QUERY_INFO_NONE,
                                    G_PRIORITY_DEFAULT, nullptr, OnFloorEnumerating, &state);
    qmtest::RunUntil([&] { return state.done; }, std::chrono::minutes(5));
    return TRun{Seconds(Clock::now() - start), meter.Longest()};
}

bool SortedAndComplete(qm::TShellListView& list, int count) {
    if (list.RowCount() != count) return false;
    std::string previous;
    for (int row = 0; row < list.RowCount(); ++row) {
        std::string key = qm::FileNameSortKey(list.ShownName(row));
        if (row > 0 && key < previous) return false;
        previous = std::move(key);
    }
    return true;
}

TRun ListRun(qm::TShellListView& list, const std::string& folder, const std::string& empty, int count) {
    TStallMeter meter;
    meter.Reset();
    list.SetFolder(empty);  // the previous rows go, measured on their own
    qmtest::RunUntil([&] { return list.Loaded(); });
    qmtest::Drain(std::chrono::milliseconds(200));
    double leaveStall = meter.Longest();

    meter.Reset();
    auto start = Clock::now();
    list.SetFolder(folder);
    qmtest::RunUntil([&] { return list.Loaded(); }, std::chrono::minutes(5));
    TRun run{Seconds(Clock::now() - start), 0};
    qmtest::Drain(std::chrono::milliseconds(300));  // the rows drawn after they arrive count too
    run.stall = meter.Longest();
    run.leaveStall = leaveStall;
    if (!SortedAndComplete(list, count)) {
        std::fprintf(stderr, "the list is not complete and sorted (%d rows)\n", list.RowCount());
        std::exit(1);
    }
    return run;
}

TRun TreeRun(Gtk::Box& box, const std::string& parent, const std::string& folder) {
    qm::TShellTreeView tree;
    box.pack_start(tree, true, true);
    tree.show();
    tree.SetPath(parent);
    qmtest::Drain(std::chrono::milliseconds(200));

    TStallMeter meter;
    meter.Reset();
    auto start = Clock::now();
    tree.SetPath(folder);  // expands the folder's node one level: its 10,000 subfolders
    TRun run{Seconds(Clock::now() - start), 0};
    qmtest::Drain(std::chrono::milliseconds(1000));
    run.stall = meter.Longest();
    box.remove(tree);
    return run;
}

double ReadNowRun(const std::string& folder) {
    auto start = Clock::now();
    qm::TGObject<GFile> file(g_file_new_for_path(folder.c_str()));
    qm::TGObject<GFileEnumerator> children(g_file_enumerate_children(
        file.get(), qm::kSubfolderAttributes, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    while (qm::TGObject<GFileInfo> info{g_file_enumerator_next_file(children.get(), nullptr, nullptr)}) {
    }
    return Seconds(Clock::now() - start);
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
    std::printf("making %d files and %d folders in %s\n", fileCount, folderCount, dir.path().c_str());
    MakeFiles(files, fileCount);
    MakeFolders(folders, folderCount);

    Gtk::Window window;
    Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
    qm::TShellListView list;
    box.pack_start(list, true, true);
    window.add(box);
    window.set_default_size(900, 700);
    window.show_all();
    qmtest::Drain(std::chrono::milliseconds(300));

    TStallMeter floorMeter;
    FloorRun(files, floorMeter);  // warm the caches; not counted
    ListRun(list, files, empty, fileCount);
    std::vector<double> ratios;
    double longestStall = 0, leaveStall = 0;
    std::printf("\nlist of %d files (GIO alone | the list: all rows present and sorted)\n", fileCount);
    for (int i = 0; i < pairs; ++i) {
        TRun floor = FloorRun(files, floorMeter);
        TRun listed = ListRun(list, files, empty, fileCount);
        ratios.push_back(listed.seconds / floor.seconds);
        longestStall = std::max(longestStall, listed.stall);
        leaveStall = std::max(leaveStall, listed.leaveStall);
        std::printf("  pair %d: GIO %.3f s | list %.3f s  ratio %.2f  longest stall %.0f ms\n", i + 1,
                    floor.seconds, listed.seconds, ratios.back(), listed.stall * 1000);
    }
    std::printf("list: median ratio %.2f (goal < 2.00), longest stall %.0f ms (goal < 100 ms)\n",
                Median(ratios), longestStall * 1000);
    std::printf("list: longest stall leaving the folder for another %.0f ms\n", leaveStall * 1000);

    std::vector<double> treeTimes, readTimes, treeRatios;
    double treeStall = 0;
    std::printf("\ntree node of %d subfolders (plain enumeration | expanding the node)\n", folderCount);
    ReadNowRun(folders);
    for (int i = 0; i < pairs; ++i) {
        double read = ReadNowRun(folders);
        TRun expanded = TreeRun(box, dir.path(), folders);
        treeRatios.push_back(expanded.seconds / read);
        treeStall = std::max(treeStall, expanded.stall);
        std::printf("  run %d: enumeration %.3f s | expand %.3f s  ratio %.2f  longest stall %.0f ms\n", i + 1,
                    read, expanded.seconds, treeRatios.back(), expanded.stall * 1000);
    }
    std::printf("tree: median ratio %.2f, longest stall %.0f ms\n", Median(treeRatios), treeStall * 1000);

    bool met = Median(ratios) < 2.0 && longestStall < 0.1;
    std::printf("\nlist goals %s\n", met ? "met" : "NOT met");
    return met ? 0 : 2;
}
