// folder tree benchmark: a node of 10,000 subfolders on a tmpfs, its first expansion (the
// reading on a worker, the children put in a slice per idle call) and its expansion again (read
// again and compared with the children shown), against the time to read those 10,000 entries
// bare in the same run (the local reader alone, and GIO's synchronous enumeration); the longest
// main-loop dispatch while each goes on. Goal: every dispatch under 50 ms.
#include "BenchSetup.h"
#include "StallMeter.h"
#include "Statistics.h"
#include "base/GHandles.h"
#include "folders/reading/FolderEntries.h"
#include "folders/views/FolderTree.h"

#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using qmbench::Clock;
using qmbench::median;
using qmbench::seconds;
using qmbench::StallMeter;

double gio_read(const std::string& folder) {
    auto start = Clock::now();
    auto file = qm::GObjectRef<GFile>::adopt(g_file_new_for_path(folder.c_str()));
    auto children = qm::GObjectRef<GFileEnumerator>::adopt(g_file_enumerate_children(
        file.get(), qm::kSubfolderAttributes, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    while (auto info = qm::GObjectRef<GFileInfo>::adopt(
               g_file_enumerator_next_file(children.get(), nullptr, nullptr))) {
    }
    return seconds(Clock::now() - start);
}

double local_read(const std::string& folder, int count) {
    auto start = Clock::now();
    qm::FolderListing listing = qm::read_subfolders_now(folder);
    if (static_cast<int>(listing.entries.size()) != count) std::abort();
    return seconds(Clock::now() - start);
}

int child_count(qm::FolderTree& tree) {
    Gtk::TreeIter node = tree.view().get_selection()->get_selected();
    return node ? static_cast<int>(node->children().size()) : -1;
}

struct Expansion {
    double first = 0, firstStall = 0;  // a new tree's node, expanded by a move to it
    double again = 0, againStall = 0;  // the same node collapsed and expanded again
};

Expansion expand(Gtk::Box& box, const std::string& parent, const std::string& folder, int count) {
    qm::FolderTree tree;
    box.pack_start(tree, true, true);
    tree.show();
    tree.set_path(parent);
    qmtest::run_until([&] { return !tree.reading(); });
    qmtest::drain(std::chrono::milliseconds(200));

    Expansion run;
    StallMeter meter;
    meter.reset();
    auto start = Clock::now();
    tree.set_path(folder);  // expands the folder's node one level: its subfolders
    qmtest::run_until([&] { return !tree.reading() && child_count(tree) == count; },
                      std::chrono::minutes(1));
    run.first = seconds(Clock::now() - start);
    qmtest::drain(std::chrono::milliseconds(500));  // the rows drawn after they arrive count too
    run.firstStall = meter.longest();

    Gtk::TreePath node =
        tree.view().get_model()->get_path(tree.view().get_selection()->get_selected());
    tree.view().collapse_row(node);
    qmtest::drain(std::chrono::milliseconds(200));
    meter.reset();
    start = Clock::now();
    tree.view().expand_row(node, false);
    qmtest::run_until([&] { return !tree.reading(); }, std::chrono::minutes(1));
    run.again = seconds(Clock::now() - start);
    qmtest::drain(std::chrono::milliseconds(500));
    run.againStall = meter.longest();
    if (child_count(tree) != count) std::abort();
    box.remove(tree);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qmbench::open_display(argc, argv, "bench-tree")) return 1;
    const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
    const int count = 10000;

    qmtest::TempDir dir;
    const std::string folder = dir / "folders";
    ::mkdir(folder.c_str(), 0755);
    qmbench::make_folders(folder, count);
    std::printf("in %s: a node of %d subfolders\n", dir.path().c_str(), count);

    Gtk::Window window;
    Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
    window.add(box);
    window.set_default_size(400, 700);
    window.show_all();
    qmtest::drain(std::chrono::milliseconds(300));

    gio_read(folder);
    local_read(folder, count);
    std::vector<double> gio, local, first, again;
    double firstStall = 0, againStall = 0;
    for (int i = 0; i < runs; ++i) {
        gio.push_back(gio_read(folder));
        local.push_back(local_read(folder, count));
        Expansion run = expand(box, dir.path(), folder, count);
        first.push_back(run.first);
        again.push_back(run.again);
        firstStall = std::max(firstStall, run.firstStall);
        againStall = std::max(againStall, run.againStall);
        std::printf(
            "  run %d: bare read %.3f s, GIO %.3f s | first expansion %.3f s, longest stall "
            "%.0f ms | again %.3f s, longest stall %.0f ms\n",
            i + 1, local.back(), gio.back(), run.first, run.firstStall * 1000, run.again,
            run.againStall * 1000);
    }
    bool met = firstStall < 0.05 && againStall < 0.05;
    std::printf(
        "median: bare read %.3f s, GIO %.3f s; first expansion %.3f s (%.2f x the bare read), "
        "again %.3f s; longest stall first %.0f ms, again %.0f ms (goal < 50 ms) -> %s\n",
        median(local), median(gio), median(first), median(first) / median(local), median(again),
        firstStall * 1000, againStall * 1000, met ? "met" : "NOT met");
    return met ? 0 : 2;
}
