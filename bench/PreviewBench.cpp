// File preview benchmark: the time from choosing a row of the main window's file list to the
// document committing (its first screen) and completing, for a 1 KB, a 30 MB and a 300 MB text
// file, a 1 MB Markdown file and a 1 MB HTML file, against a bare WebKit view with the same
// settings loading the same file in the same run (the 300 MB file only by the program: the bare
// view would take minutes and gigabytes). Pairs alternate which side goes first. Also the PSS of
// the UI and web processes after each file, and the time to show a small file chosen while the
// whole of the 30 MB file is still streaming in.
#include "BenchSetup.h"
#include "ProcessCpu.h"
#include "ProcessMemory.h"
#include "StallMeter.h"
#include "Statistics.h"
#include "browser/engine/WebKitBrowser.h"
#include "mainwindow/MainWindow.h"
#include "previews/PreviewPage.h"

#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtkmm.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using qmbench::median;
using Clock = std::chrono::steady_clock;
constexpr auto kLoadBound = std::chrono::seconds(600);

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// About `bytes` of running Japanese and English prose.
std::string prose(std::size_t bytes, const std::string& lineStart, const std::string& lineEnd) {
    static const std::string sentence =
        "日本語の文章と English words が交じった段落です。The quick brown fox jumps over the lazy dog. ";
    std::string text;
    for (int line = 0; text.size() < bytes; ++line) {
        text += lineStart + std::to_string(line) + " ";
        for (int i = 0; i < 4; ++i) text += sentence;
        text += lineEnd;
    }
    return text;
}

// A WebKit view and nothing else, with the browser pane's settings, in a window of its size.
class BareView {
public:
    BareView(int width, int height)
        : settings_(qm::browser_settings()),
          view_(WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings_.get()))) {
        window_.set_default_size(width, height);
        window_.add(*Glib::wrap(GTK_WIDGET(view_)));
        window_.show_all();
        handler_ = qm::SignalHandler(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    }
    // Loads the file and gives the times to its commit and to the load's end.
    std::pair<double, double> load(const std::string& path) {
        finished_ = false;
        auto start = Clock::now();
        webkit_web_view_load_uri(view_, Glib::filename_to_uri(path).c_str());
        if (!qmtest::run_until([&] { return finished_; }, kLoadBound)) std::abort();
        return {seconds(committed_at_ - start), seconds(finished_at_ - start)};
    }

private:
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        auto* bare = static_cast<BareView*>(self);
        if (event == WEBKIT_LOAD_COMMITTED) bare->committed_at_ = Clock::now();
        if (event != WEBKIT_LOAD_FINISHED) return;
        bare->finished_at_ = Clock::now();
        bare->finished_ = true;
    }

    qm::GObjectRef<WebKitSettings> settings_;
    Gtk::Window window_;
    WebKitWebView* view_;  // owned by the window
    qm::SignalHandler handler_;
    bool finished_ = false;
    Clock::time_point finished_at_, committed_at_;
};

// The program's main window on the real engine, its file list showing the folder.
class Program {
public:
    Program(const std::string& folder, const std::string& settings_path) {
        qm::Environment environment;
        environment.settings_path = settings_path;
        environment.screen = Gdk::Rectangle(0, 0, 1280, 1024);
        environment.documents_folder = [] { return std::string("/"); };
        environment.make_browser = [] { return std::make_unique<qm::WebKitBrowser>(); };
        window_ = std::make_unique<qm::MainWindow>(std::move(environment));
        window_->show();
        window_->browser->signal_finished().connect([this](const std::string& url) {
            completed_.push_back(url);
            completed_at_ = Clock::now();
        });
        window_->browser->signal_committed().connect(
            [this](const std::string&) { committed_at_ = Clock::now(); });
        if (!qmtest::run_until([&] { return window_->browser->has_document(); }, kLoadBound))
            std::abort();
        window_->folder_panes().open_location(folder + "/");
        auto& list = window_->folder_panes().list();
        if (!qmtest::run_until([&] { return list.folder() == folder && list.loaded(); }))
            std::abort();
    }
    Gtk::Widget& pane() { return window_->browser->widget(); }

    // Chooses the file's row and gives the times to its document's commit and completion.
    std::pair<double, double> preview(const std::string& path) {
        // A row chosen again is not loaded again: there is nothing to wait for.
        if (path == shown_) return {0, 0};
        shown_ = path;
        auto& list = window_->folder_panes().list();
        int row = 0;
        while (row < list.row_count() && list.item_path(row) != path) ++row;
        if (row == list.row_count()) std::abort();
        window_->folder_panes().clear_selection();
        completed_.clear();
        auto start = Clock::now();
        list.select_row(row);
        if (!qmtest::run_until([&] { return !completed_.empty() && completed_.back() == path; },
                               kLoadBound))
            std::abort();
        return {seconds(committed_at_ - start), seconds(completed_at_ - start)};
    }
    // Starts showing the whole of the text file on view, as "すべて表示" does, without waiting
    // for it.
    void show_whole() {
        shown_.clear();
        dynamic_cast<qm::WebKitBrowser&>(*window_->browser).show_whole_text();
    }

private:
    std::unique_ptr<qm::MainWindow> window_;
    std::vector<std::string> completed_;
    Clock::time_point completed_at_, committed_at_;
    std::string shown_;
};

struct FileRuns {
    const char* label;
    std::string path;
    bool measureFloor = true;
    std::vector<double> program, floor;            // to the document completed
    std::vector<double> programFirst, floorFirst;  // to its commit: the first screen
    double pssMiB = 0;  // the program's processes after showing it, the bare view gone
};

double pss_mi_b() {
    auto kib = qmbench::tree_proportional_ki_b(getpid());
    return kib ? *kib / 1024.0 : -1;
}

void write_text(const std::string& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    const std::string block = prose(1 << 20, "", "\n");
    for (std::size_t written = 0; written < bytes; written += block.size())
        out.write(block.data(),
                  static_cast<std::streamsize>(std::min(block.size(), bytes - written)));
}

// About `bytes` of a note as people write them: chapters of headings, prose, lists with inline
// code and links, fenced code in two languages, tables and quotations.
std::string long_note(std::size_t bytes) {
    std::string note = "# 手引き\n\n";
    for (int part = 1; note.size() < bytes; ++part) {
        const std::string n = std::to_string(part);
        note += "## 第" + n + "章 設定と使い方\n\n" + prose(600, "", "\n\n") + "- 項目 `option_" +
                n +
                "` を [設定](settings.md) で選びます\n"
                "- **太字** と *斜体* の例 " +
                n +
                "\n\n"
                "```js\n// 関数 " +
                n + "\nfunction scale" + n + "(value) {\n  return value * " + n +
                "; // 掛ける\n}\n```\n\n"
                "### 例 " +
                n + "\n\n| 名前 | 値 |\n|---|---|\n| 幅 | " + n + " |\n\n> 引用の段落 " + n +
                "\n\n"
                "```python\ndef main():\n    print(\"こんにちは " +
                n + "\")\n```\n\n";
    }
    return note;
}

}  // namespace

// In a process of its own: shows the note, by the program or by a bare view, and prints the PSS
// of the process and every one the engine started for it, so that each side's total is its own.
int show_note_and_measure(const std::string& side, const std::string& note) {
    const std::string folder = note.substr(0, note.rfind('/'));
    qmtest::TempDir settings;
    std::unique_ptr<Program> program;
    std::unique_ptr<BareView> bare;
    if (side == "program") {
        program = std::make_unique<Program>(folder, settings / "Quillmere.ini");
        program->preview(folder + "/0 blank.html");
        program->preview(note);
    } else {
        bare = std::make_unique<BareView>(602, 532);
        bare->load(folder + "/0 blank.html");
        bare->load(note);
    }
    qmtest::drain(std::chrono::seconds(2));
    std::printf("%.1f\n", pss_mi_b());
    return 0;
}

// The PSS of each side showing the note, each in a fresh process: medians of `runs`, program
// and bare view taking turns.
std::pair<double, double> note_pss_apart(const char* self, const std::string& note, int runs) {
    std::vector<double> ours, floor;
    for (int run = 0; run < runs * 2; ++run) {
        const bool program = (run % 2 == 0) == (run / 2 % 2 == 0);
        const std::string side = program ? "program" : "bare";
        std::vector<char*> args{const_cast<char*>(self), const_cast<char*>("--note-memory"),
                                const_cast<char*>(side.c_str()), const_cast<char*>(note.c_str()),
                                nullptr};
        gchar* out = nullptr;
        gint status = 0;
        if (!g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                          nullptr, &status, nullptr) ||
            !g_spawn_check_wait_status(status, nullptr))
            std::abort();
        (program ? ours : floor).push_back(std::atof(out));
        g_free(out);
    }
    return {median(ours), median(floor)};
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--note-memory") {
        if (!qmbench::open_display(argc, argv, "bench-preview")) return 1;
        return show_note_and_measure(argv[2], argv[3]);
    }
    const int pairs = std::max(5, argc > 1 ? std::atoi(argv[1]) : 5);
    // "--note" measures the 2 MB note alone.
    const bool noteOnly = argc > 2 && std::string(argv[2]) == "--note";
    if (!qmbench::open_display(argc, argv, "bench-preview")) return 1;

    qmtest::TempDir folder, settings;
    const std::string blank = folder / "0 blank.html";
    qmtest::write_file(blank, "<!DOCTYPE html><title>blank</title>");
    std::vector<FileRuns> files = {{"1 KB text", folder / "small.txt", true, {}, {}, {}, {}, 0},
                                   {"30 MB text", folder / "big.log", true, {}, {}, {}, {}, 0},
                                   {"300 MB text", folder / "huge.log", false, {}, {}, {}, {}, 0},
                                   {"1 MB Markdown", folder / "notes.md", true, {}, {}, {}, {}, 0},
                                   {"1 MB HTML", folder / "page.html", true, {}, {}, {}, {}, 0},
                                   {"5 MB script", folder / "app.min.js", true, {}, {}, {}, {}, 0}};
    write_text(files[0].path, 1024);
    write_text(files[1].path, 30 << 20);
    if (!noteOnly) write_text(files[2].path, std::size_t(300) << 20);
    const std::string note = folder / "long-note.md";
    qmtest::write_file(note, long_note(2 << 20));
    qmtest::write_file(files[3].path, prose(1 << 20, "- ", "\n"));
    qmtest::write_file(
        files[4].path,
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>1 MB</title></head><body>\n" +
            prose(1 << 20, "<p>", "</p>\n") + "</body></html>\n");
    // A minified script: one line of 5 MB.
    {
        std::string script;
        while (script.size() < (5u << 20))
            script += "var a=\"s\";function g(b){return b+1}if(a){c=[1,2]};";
        qmtest::write_file(files[5].path, script);
    }

    Program program(folder.path(), settings / "Quillmere.ini");
    qmtest::drain(std::chrono::milliseconds(300));
    Gtk::Allocation pane = program.pane().get_allocation();
    auto bare = std::make_unique<BareView>(pane.get_width(), pane.get_height());
    qmtest::drain(std::chrono::milliseconds(300));
    std::printf("browser pane %d x %d; %d pairs per file, alternating which side goes first\n",
                pane.get_width(), pane.get_height(), pairs);

    // A 2 MB note against the bare view showing the same bytes as text: time to its first
    // screen and to the end of its load, the longest dispatch of the main loop meanwhile, the
    // processor time of every process until the page has been drawn, and then the time to show
    // the 1 KB file after it.
    auto runNote = [&] {
        qmbench::StallMeter meter;
        struct Side {
            std::vector<double> first, done, stall, cpu, after, alone;
        } ours, floor;
        auto measure = [&](Side& side, auto&& show_blank, auto&& show) {
            show_blank();
            qmtest::drain(std::chrono::milliseconds(300));
            const double cpuBefore = qmbench::tree_cpu_seconds(getpid());
            meter.reset();
            auto [first, done] = show(note);
            side.stall.push_back(meter.longest());
            qmtest::drain(std::chrono::milliseconds(700));
            side.cpu.push_back(qmbench::tree_cpu_seconds(getpid()) - cpuBefore);
            side.first.push_back(first);
            side.done.push_back(done);
            side.after.push_back(show(files[0].path).second);
            show_blank();
            side.alone.push_back(show(files[0].path).second);
        };
        auto programSide = [&] {
            measure(
                ours, [&] { program.preview(blank); },
                [&](const std::string& path) { return program.preview(path); });
        };
        auto floorSide = [&] {
            measure(
                floor, [&] { bare->load(blank); },
                [&](const std::string& path) { return bare->load(path); });
        };
        // The engine's own cost of leaving the program's page: the bare view showing the page
        // made of the note (uncoloured), then the 1 KB file.
        const std::string madePage = folder / "long-note-page.html";
        {
            qm::FileHead head = qm::read_file_head(note, qm::kMarkdownHeadBytes, "");
            qmtest::write_file(madePage, qm::markdown_page(head));
        }
        std::vector<double> leavingMade;
        auto madeSide = [&] {
            bare->load(blank);
            bare->load(madePage);
            qmtest::drain(std::chrono::milliseconds(700));
            leavingMade.push_back(bare->load(files[0].path).second);
        };
        programSide();  // warm-up, not counted
        floorSide();
        ours = floor = {};
        for (int pair = 0; pair < pairs; ++pair) {
            if (pair % 2 == 0) {
                programSide();
                floorSide();
            } else {
                floorSide();
                programSide();
            }
            madeSide();
            std::printf(
                "  pair %d 2 MB note     program %.3f s (first screen %.3f s, longest dispatch "
                "%.0f ms, CPU %.2f s, 1 KB after it %.0f ms)  bare view %.3f s (%.3f s, %.0f ms, "
                "%.2f s, %.0f ms)\n",
                pair + 1, ours.done.back(), ours.first.back(), ours.stall.back() * 1000,
                ours.cpu.back(), ours.after.back() * 1000, floor.done.back(), floor.first.back(),
                floor.stall.back() * 1000, floor.cpu.back(), floor.after.back() * 1000);
            std::fflush(stdout);
        }
        // Memory over the same state, the other side on the blank page: the bare view's first.
        auto own_pss = [] { return *qmbench::proportional_ki_b(getpid()) / 1024.0; };
        program.preview(blank);
        bare->load(blank);
        qmtest::drain(std::chrono::seconds(2));
        const double before = pss_mi_b();
        bare->load(note);
        qmtest::drain(std::chrono::seconds(2));
        const double floorPss = pss_mi_b() - before;
        bare->load(blank);
        qmtest::drain(std::chrono::seconds(2));
        const double idle = pss_mi_b(), idleOwn = own_pss();
        program.preview(note);
        qmtest::drain(std::chrono::seconds(2));
        const double ourPss = pss_mi_b() - idle, ourOwn = own_pss() - idleOwn;
        program.preview(blank);
        const auto [ourTotal, floorTotal] = note_pss_apart(argv[0], note, 3);
        std::printf(
            "2 MB note, each side in a process of its own: PSS %.1f MiB against the bare "
            "view's %.1f MiB (ratio %.2f, goal at most 1.3: %s)\n",
            ourTotal, floorTotal, ourTotal / floorTotal,
            ourTotal / floorTotal <= 1.3 ? "met" : "NOT met");
        std::vector<double> cpuRatios;
        for (std::size_t i = 0; i < ours.cpu.size(); ++i)
            cpuRatios.push_back(ours.cpu[i] / floor.cpu[i]);
        const double cpu = median(cpuRatios), pss = ourPss / floorPss;
        const double after = median(ours.after), stall = median(ours.stall);
        std::printf(
            "2 MB note: program median %.3f s (first screen %.3f s), bare view (raw text) %.3f s "
            "(%.3f s); longest dispatch %.0f ms against %.0f ms; CPU %.2f s against %.2f s; "
            "PSS +%.1f MiB (the window's process +%.1f MiB) against +%.1f MiB over a blank "
            "page\n",
            median(ours.done), median(ours.first), median(floor.done), median(floor.first),
            stall * 1000, median(floor.stall) * 1000, median(ours.cpu), median(floor.cpu), ourPss,
            ourOwn, floorPss);
        std::printf(
            "2 MB note: PSS over a blank page, ratio %.2f; CPU ratio %.2f (goal at most "
            "1.2: %s); longest dispatch %.0f ms (goal under 50: %s)\n",
            pss, cpu, cpu <= 1.2 ? "met" : "NOT met", stall * 1000,
            stall < 0.05 ? "met" : "NOT met");
        std::printf(
            "1 KB text shown after the 2 MB note: %.0f ms, the bare view's %.0f ms (goal "
            "at most 30 ms: %s); after a blank page %.0f ms, the bare view's %.0f ms\n",
            after * 1000, median(floor.after) * 1000, after <= 0.030 ? "met" : "NOT met",
            median(ours.alone) * 1000, median(floor.alone) * 1000);
        std::printf(
            "1 KB text shown by the bare view after the program's page of the note: %.0f "
            "ms\n",
            median(leavingMade) * 1000);
    };
    if (noteOnly) {
        runNote();
        return 0;
    }

    // Each side shows the small page between two measured loads, so every load is a new one.
    auto measureProgram = [&](FileRuns& file) {
        program.preview(blank);
        auto [first, done] = program.preview(file.path);
        file.programFirst.push_back(first);
        file.program.push_back(done);
    };
    auto measureFloor = [&](FileRuns& file) {
        if (!file.measureFloor) return;
        bare->load(blank);
        auto [first, done] = bare->load(file.path);
        file.floorFirst.push_back(first);
        file.floor.push_back(done);
    };
    program.preview(files[0].path);  // a page shown before, as between measured loads
    bare->load(blank);
    for (FileRuns& file : files) {  // warm-up, not counted
        measureProgram(file);
        measureFloor(file);
        file = FileRuns{file.label, file.path, file.measureFloor, {}, {}, {}, {}, 0};
    }
    for (int pair = 0; pair < pairs; ++pair) {
        for (FileRuns& file : files) {
            if (pair % 2 == 0) {
                measureProgram(file);
                measureFloor(file);
            } else {
                measureFloor(file);
                measureProgram(file);
            }
            if (file.measureFloor) {
                std::printf(
                    "  pair %d %-13s program %.3f s (first screen %.3f s)  bare view %.3f "
                    "s (%.3f s)  ratio %.3f\n",
                    pair + 1, file.label, file.program.back(), file.programFirst.back(),
                    file.floor.back(), file.floorFirst.back(),
                    file.program.back() / file.floor.back());
            } else {
                std::printf("  pair %d %-13s program %.3f s (first screen %.3f s)\n", pair + 1,
                            file.label, file.program.back(), file.programFirst.back());
            }
            std::fflush(stdout);
        }
    }

    // A small file chosen while the whole of the 30 MB file streams in, against the small file
    // chosen after a blank page.
    std::vector<double> alone, meanwhile;
    for (int pair = 0; pair < pairs; ++pair) {
        program.preview(blank);
        alone.push_back(program.preview(files[0].path).second);
        program.preview(files[1].path);
        program.show_whole();
        qmtest::drain(std::chrono::milliseconds(500));
        meanwhile.push_back(program.preview(files[0].path).second);
    }

    runNote();
    // The longest the main loop is kept from running by the minified script, from choosing it
    // until a second after its document completed (its colours come after the text).
    std::vector<double> scriptStalls, bareScriptStalls;
    {
        qmbench::StallMeter meter;
        for (int pair = 0; pair < pairs; ++pair) {
            program.preview(blank);
            qmtest::drain(std::chrono::milliseconds(300));
            meter.reset();
            program.preview(files[5].path);
            qmtest::drain(std::chrono::seconds(1));
            scriptStalls.push_back(meter.longest());
            bare->load(blank);
            qmtest::drain(std::chrono::milliseconds(300));
            meter.reset();
            bare->load(files[5].path);
            qmtest::drain(std::chrono::seconds(1));
            bareScriptStalls.push_back(meter.longest());
        }
    }

    // Memory, with the bare view and its web process gone: the program idle on a blank page,
    // then showing each file.
    bare.reset();
    program.preview(blank);
    qmtest::drain(std::chrono::seconds(2));
    const double idlePss = pss_mi_b();
    for (FileRuns& file : files) {
        program.preview(file.path);
        qmtest::drain(std::chrono::seconds(1));
        file.pssMiB = pss_mi_b();
        program.preview(blank);
        qmtest::drain(std::chrono::seconds(1));
    }

    std::printf("\nidle (a blank page) PSS of the UI, web and network processes: %.1f MiB\n",
                idlePss);
    for (const FileRuns& file : files) {
        std::printf("%-13s  program median %.3f s (first screen %.3f s)", file.label,
                    median(file.program), median(file.programFirst));
        if (file.measureFloor)
            std::printf(
                "  bare view median %.3f s (first screen %.3f s)  the program %.1fx "
                "as fast",
                median(file.floor), median(file.floorFirst),
                median(file.floor) / median(file.program));
        std::printf("  PSS %+.1f MiB over idle\n", file.pssMiB - idlePss);
    }
    const double big = median(files[1].floor) / median(files[1].program);
    const double flat = median(files[2].programFirst) / median(files[0].programFirst);
    const double flatDone = median(files[2].program) / median(files[0].program);
    const double over = files[2].pssMiB - idlePss;
    std::vector<double> htmlRatios;
    for (std::size_t i = 0; i < files[4].program.size(); ++i)
        htmlRatios.push_back(files[4].program[i] / files[4].floor[i]);
    const double html = median(htmlRatios);
    const double waits = median(meanwhile) / median(alone);
    std::printf("30 MB text: the program %.1fx as fast as the bare view (goal at least 10: %s)\n",
                big, big >= 10 ? "met" : "NOT met");
    std::printf(
        "300 MB text against 1 KB text, first screen: ratio %.2f (goal at most 1.5: %s); "
        "document completed: ratio %.2f (the head's 256 KB laid out)\n",
        flat, flat <= 1.5 ? "met" : "NOT met", flatDone);
    std::printf("PSS showing 300 MB text: %+.1f MiB over idle (goal at most 64: %s)\n", over,
                over <= 64 ? "met" : "NOT met");
    std::printf("1 MB HTML against the bare view: median ratio %.3f (goal at most 1.15: %s)\n",
                html, html <= 1.15 ? "met" : "NOT met");
    const double scriptRatio = median(files[5].program) / median(files[5].floor);
    const double scriptStall = *std::max_element(scriptStalls.begin(), scriptStalls.end());
    std::printf(
        "5 MB script: content %.3f s against the bare view's %.3f s (ratio %.2f); longest "
        "dispatch %.0f ms (median %.0f) against %.0f ms (goal under 50 ms: %s); PSS %+.1f MiB "
        "over idle\n",
        median(files[5].program), median(files[5].floor), scriptRatio, scriptStall * 1000,
        median(scriptStalls) * 1000, median(bareScriptStalls) * 1000,
        scriptStall < 0.05 ? "met" : "NOT met", files[5].pssMiB - idlePss);
    std::printf(
        "1 KB text chosen while 30 MB streams in: %.3f s against %.3f s alone, ratio %.2f "
        "(goal at most 1.5: %s)\n",
        median(meanwhile), median(alone), waits, waits <= 1.5 ? "met" : "NOT met");
    return 0;
}
