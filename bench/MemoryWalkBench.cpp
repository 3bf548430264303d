// Memory walking benchmark: how the private memory of the UI process and of the web process
// grows while one file after another of a folder of 10,000 small files of mixed kinds is shown,
// each chosen in the main window's file list as soon as the one before has finished loading;
// against the bare engine (a WebKit view with the pane's settings) loading the same files'
// file:// addresses in turn. Each side runs as a fresh process of its own in the same run, so
// that neither's memory counts in the other's. Private memory is Private_Clean + Private_Dirty
// from /proc/PID/smaps_rollup: what the process alone holds, the least of five readings.
#include "BenchSetup.h"
#include "ProcessMemory.h"
#include "browser/engine/WebKitBrowser.h"
#include "mainwindow/MainWindow.h"

#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtkmm.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr auto kLoadBound = std::chrono::seconds(60);
constexpr int kStep = 1000;  // memory is read after every so many files
constexpr int kKinds = 7;

// A 1 × 1 PNG picture.
constexpr const char* kPicture =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

std::string file_name(int i) {
    static const char* const kExtensions[kKinds] = {"txt", "md", "json", "csv", "c", "html", "png"};
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.%s", i, kExtensions[i % kKinds]);
    return name;
}

std::string file_content(int i) {
    const std::string n = std::to_string(i);
    switch (i % kKinds) {
    case 0: return "File " + n + ": plain text.\n日本語の行です。\nThe quick brown fox.\n";
    case 1: return "# Note " + n + "\n\nSome *Markdown* with a [link](x.md).\n\n- one\n- two\n";
    case 2: return "{\"file\": " + n + ", \"items\": [1, 2, 3], \"name\": \"ファイル\"}\n";
    case 3: return "name,count,file\nalpha,1," + n + "\nbeta,2," + n + "\n";
    case 4: return "#include <stdio.h>\nint main(void) { printf(\"" + n + "\\n\"); return 0; }\n";
    case 5: return "<!DOCTYPE html><title>" + n + "</title><p>Page " + n + "</p>\n";
    default: {
        gsize size = 0;
        guchar* bytes = g_base64_decode(kPicture, &size);
        std::string picture(reinterpret_cast<const char*>(bytes), size);
        g_free(bytes);
        return picture;
    }
    }
}

// Private memory of the process, in KiB; 0 when it cannot be read.
long private_ki_b(pid_t pid) { return qmbench::private_ki_b(pid).value_or(0); }

// The engine's web processes under this one (more than one when it swaps processes).
long web_private_ki_b(int& count) {
    long total = 0;
    count = 0;
    for (pid_t pid : qmbench::process_tree(getpid())) {
        if (qmbench::process_name(pid) != "WebKitWebProces") continue;
        total += private_ki_b(pid);
        ++count;
    }
    return total;
}

// One side's walk, in its own process: a line for the runner every kStep files, with the
// length of the engine's back/forward list.
void report(int walked, WebKitWebView* view) {
    // What is kept, not what is in passing: the least of a few readings over a second and a half
    // (either process's memory swings by up to 25 MiB for a moment as the engine collects).
    long ui = -1, web = -1, uiDirty = -1;
    int webCount = 0;
    for (int reading = 0; reading < 5; ++reading) {
        qmtest::drain(std::chrono::milliseconds(300));
        const long uiNow = private_ki_b(getpid()), webNow = web_private_ki_b(webCount);
        const long dirtyNow = qmbench::private_dirty_ki_b(getpid()).value_or(0);
        ui = ui < 0 ? uiNow : std::min(ui, uiNow);
        web = web < 0 ? webNow : std::min(web, webNow);
        uiDirty = uiDirty < 0 ? dirtyNow : std::min(uiDirty, dirtyNow);
    }
    std::printf("at %d ui %ld web %ld webprocs %d history %u dirty %ld\n", walked, ui, web,
                webCount,
                webkit_back_forward_list_get_length(webkit_web_view_get_back_forward_list(view)),
                uiDirty);
    std::fflush(stdout);
}

int walk_program(const std::string& folder, int files) {
    qmtest::TempDir settings;
    qm::Environment environment;
    environment.settings_path = settings / "Quillmere.ini";
    environment.screen = Gdk::Rectangle(0, 0, 1280, 1024);
    environment.documents_folder = [] { return std::string("/"); };
    environment.make_browser = [] { return std::make_unique<qm::WebKitBrowser>(); };
    auto window = std::make_unique<qm::MainWindow>(std::move(environment));
    window->show();
    std::string finished;
    window->browser->signal_finished().connect([&](const std::string& url) { finished = url; });
    if (!qmtest::run_until([&] { return window->browser->has_document(); }, kLoadBound)) return 2;
    window->folder_panes().open_location(folder + "/");
    auto& list = window->folder_panes().list();
    if (!qmtest::run_until([&] { return list.folder() == folder && list.loaded(); }, kLoadBound))
        return 2;
    if (list.row_count() < files) return 2;
    WebKitWebView* engine = dynamic_cast<qm::WebKitBrowser&>(*window->browser).view();
    for (int row = 0; row < files; ++row) {
        const std::string path = list.item_path(row);
        list.select_row(row);
        if (!qmtest::run_until([&] { return finished == path; }, kLoadBound)) {
            std::fprintf(stderr, "%s did not finish loading\n", path.c_str());
            return 2;
        }
        if ((row + 1) % kStep == 0) report(row + 1, engine);
    }
    return 0;
}

int walk_bare(const std::string& folder, int files) {
    auto settings = qm::browser_settings();
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings.get()));
    Gtk::Window window;
    window.set_default_size(900, 900);
    window.add(*Glib::wrap(GTK_WIDGET(view)));
    window.show_all();
    bool finished = false;
    qm::SignalHandler handler(view, "load-changed",
                              G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, bool* done) {
                                  if (event == WEBKIT_LOAD_FINISHED) *done = true;
                              }),
                              &finished);
    for (int i = 0; i < files; ++i) {
        finished = false;
        webkit_web_view_load_uri(view, Glib::filename_to_uri(folder + "/" + file_name(i)).c_str());
        if (!qmtest::run_until([&] { return finished; }, kLoadBound)) return 2;
        if ((i + 1) % kStep == 0) report(i + 1, view);
    }
    return 0;
}

struct Figures {
    std::map<int, long> ui, web, uiDirty;
};

// Runs one side as a child process and collects its lines.
Figures run_side(const char* self, const char* side, const std::string& folder, int files) {
    // The allocator returns freed memory above 128 KB at once, in every thread, rather than
    // keeping as much as the largest block seen lately: the software GL driver's threads
    // otherwise keep 15 MiB or not by chance, which hides what is kept per file.
    const std::string command =
        std::string("MALLOC_TRIM_THRESHOLD_=131072 MALLOC_MMAP_THRESHOLD_=131072 '") + self +
        "' --side " + side + " '" + folder + "' " + std::to_string(files);
    FILE* out = popen(command.c_str(), "r");
    if (!out) std::abort();
    Figures figures;
    char line[256];
    while (std::fgets(line, sizeof line, out)) {
        int at = 0, procs = 0;
        unsigned history = 0;
        long ui = 0, web = 0;
        long dirty = 0;
        if (std::sscanf(line, "at %d ui %ld web %ld webprocs %d history %u dirty %ld", &at, &ui,
                        &web, &procs, &history, &dirty) != 6)
            continue;
        figures.ui[at] = ui;
        figures.web[at] = web;
        figures.uiDirty[at] = dirty;
        std::printf(
            "  %-7s %6d files: UI %7.1f MiB (dirty %7.1f MiB)  web %7.1f MiB (%d web process%s)  "
            "history %u entries\n",
            side, at, ui / 1024.0, dirty / 1024.0, web / 1024.0, procs, procs == 1 ? "" : "es",
            history);
        std::fflush(stdout);
    }
    if (pclose(out) != 0) {
        std::fprintf(stderr, "the %s side failed\n", side);
        std::exit(1);
    }
    return figures;
}

// Growth per 1,000 files after the first 1,000, in MiB.
double slope(const std::map<int, long>& at, int files) {
    if (!at.count(kStep) || !at.count(files) || files <= kStep) return 0;
    return (at.at(files) - at.at(kStep)) / 1024.0 / ((files - kStep) / double(kStep));
}

// The same by least squares over the readings from 1,000 files on, leaving out those taken while
// the engine held a page's drawing for a while: then the web process is 20-30 MiB over its least
// and the UI process some 15 MiB over, for seconds, and that is not growth. NaN with fewer than
// three readings left.
double steady_slope(const Figures& figures, int& used) {
    long leastWeb = -1;
    for (auto [at, web] : figures.web)
        if (at >= kStep && (leastWeb < 0 || web < leastWeb)) leastWeb = web;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (auto [at, ui] : figures.ui) {
        if (at < kStep || figures.web.at(at) > leastWeb + 15 * 1024) continue;
        const double x = at / double(kStep), y = ui / 1024.0;
        n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    used = static_cast<int>(n);
    if (n < 3) return std::nan("");
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// Least squares over every reading from 1,000 files on, in MiB per 1,000 files.
double fitted_slope(const std::map<int, long>& at) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (auto [files, kib] : at) {
        if (files < kStep) continue;
        const double x = files / double(kStep), y = kib / 1024.0;
        n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    return n < 3 ? std::nan("") : (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--side") == 0) {
        if (!qmbench::open_display(argc, argv, "bench-memory")) return 1;
        const std::string folder = argv[3];
        const int files = std::atoi(argv[4]);
        return std::strcmp(argv[2], "bare") == 0 ? walk_bare(folder, files)
                                                 : walk_program(folder, files);
    }
    const int files = std::max(2 * kStep, (argc > 1 ? std::atoi(argv[1]) : 10000) / kStep * kStep);
    qmtest::TempDir folder;
    for (int i = 0; i < files; ++i) qmtest::write_file(folder / file_name(i), file_content(i));
    std::printf(
        "walking %d files of %d kinds, each chosen when the one before has finished; "
        "private memory (Private_Clean + Private_Dirty)\n",
        files, kKinds);
    const Figures program = run_side(argv[0], "program", folder.path(), files);
    const Figures bare = run_side(argv[0], "bare", folder.path(), files);

    std::printf("\n%-30s", "");
    for (int at : {kStep, files / 2 / kStep * kStep, files}) std::printf("%9d files", at);
    std::printf("  per 1,000 after the first\n");
    auto row = [&](const char* label, const std::map<int, long>& at) {
        std::printf("%-30s", label);
        for (int n : {kStep, files / 2 / kStep * kStep, files})
            std::printf("%11.1f MiB", at.count(n) ? at.at(n) / 1024.0 : -1.0);
        std::printf("  %+.2f MiB\n", slope(at, files));
    };
    row("Quillmere, UI process", program.ui);
    row("Quillmere, UI, dirty alone", program.uiDirty);
    row("Quillmere, web process", program.web);
    row("bare engine, UI process", bare.ui);
    row("bare engine, UI, dirty alone", bare.uiDirty);
    row("bare engine, web process", bare.web);
    int programUsed = 0, bareUsed = 0;
    const double uiSlope = steady_slope(program, programUsed);
    const double bareSlope = steady_slope(bare, bareUsed);
    std::printf(
        "\nUI process, least squares over the %d (bare engine: %d) readings without the "
        "engine's drawing held: Quillmere %+.2f MiB, bare engine %+.2f MiB "
        "per 1,000 files\n",
        programUsed, bareUsed, uiSlope, bareSlope);
    // The goal is read on the dirty pages: the clean private ones are of shared libraries, and
    // whether another process maps them too (another program using GTK) moves them by 6-16 MiB.
    const double dirtySlope = fitted_slope(program.uiDirty);
    std::printf(
        "UI process's dirty pages, least squares: Quillmere %+.2f MiB, bare engine %+.2f MiB "
        "per 1,000 files\n",
        dirtySlope, fitted_slope(bare.uiDirty));
    std::printf("goal: the UI process grows by at most 0.2 MB (0.19 MiB) per 1,000 files: %s\n",
                dirtySlope <= 0.2e6 / (1 << 20) ? "met" : "NOT met");
    return 0;
}
