// File preview benchmark: the time from choosing a row of the main window's file list to the
// document completing, for a 1 MB HTML file and a 2 MB text file, against a bare WebKit view
// with the same settings loading the same file in the same run. Pairs alternate which side
// goes first; prints each time, the medians and their median ratio.
#include "Statistics.h"
#include "browser/engine/WebKitBrowser.h"
#include "mainwindow/MainWindow.h"

#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qmbench::median;
using Clock = std::chrono::steady_clock;
constexpr auto kLoadBound = std::chrono::seconds(60);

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
    // Loads the file and gives the time to the load's end.
    double load(const std::string& path) {
        finished_ = false;
        auto start = Clock::now();
        webkit_web_view_load_uri(view_, Glib::filename_to_uri(path).c_str());
        if (!qmtest::run_until([&] { return finished_; }, kLoadBound)) std::abort();
        return seconds(finished_at_ - start);
    }

private:
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        if (event != WEBKIT_LOAD_FINISHED) return;
        auto* bare = static_cast<BareView*>(self);
        bare->finished_at_ = Clock::now();
        bare->finished_ = true;
    }

    qm::GObjectRef<WebKitSettings> settings_;
    Gtk::Window window_;
    WebKitWebView* view_;  // owned by the window
    qm::SignalHandler handler_;
    bool finished_ = false;
    Clock::time_point finished_at_;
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
        form_ = std::make_unique<qm::MainWindow>(std::move(environment));
        form_->show();
        form_->browser->signal_finished().connect([this](const std::string& url) {
            completed_.push_back(url);
            completed_at_ = Clock::now();
        });
        if (!qmtest::run_until([&] { return form_->browser->has_document(); }, kLoadBound))
            std::abort();
        form_->folder_panes().open_location(folder + "/");
        auto& list = form_->folder_panes().list();
        if (!qmtest::run_until([&] { return list.folder() == folder && list.loaded(); }))
            std::abort();
    }
    Gtk::Widget& pane() { return form_->browser->widget(); }

    // Chooses the file's row and gives the time to its document's completion.
    double preview(const std::string& path) {
        auto& list = form_->folder_panes().list();
        int row = 0;
        while (row < list.row_count() && list.item_path(row) != path) ++row;
        if (row == list.row_count()) std::abort();
        form_->folder_panes().clear_selection();
        completed_.clear();
        auto start = Clock::now();
        list.select_row(row);
        if (!qmtest::run_until([&] { return !completed_.empty() && completed_.back() == path; },
                               kLoadBound))
            std::abort();
        return seconds(completed_at_ - start);
    }

private:
    std::unique_ptr<qm::MainWindow> form_;
    std::vector<std::string> completed_;
    Clock::time_point completed_at_;
};

struct FileRuns {
    const char* label;
    std::string path;
    std::vector<double> program, floor;
};

}  // namespace

int main(int argc, char** argv) {
    const int pairs = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr,
                     "the benchmark needs a display (run it through scripts/bench-preview)\n");
        return 1;
    }
    Gtk::Main::init_gtkmm_internals();

    qmtest::TempDir folder, settings;
    const std::string blank = folder / "0 blank.html";
    qmtest::write_file(blank, "<!DOCTYPE html><title>blank</title>");
    std::vector<FileRuns> files = {{"1 MB HTML", folder / "page.html", {}, {}},
                                   {"2 MB text", folder / "notes.txt", {}, {}}};
    qmtest::write_file(
        files[0].path,
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>1 MB</title></head><body>\n" +
            prose(1 << 20, "<p>", "</p>\n") + "</body></html>\n");
    qmtest::write_file(files[1].path, prose(2 << 20, "", "\n"));

    Program program(folder.path(), settings / "Quillmere.ini");
    qmtest::drain(std::chrono::milliseconds(300));
    Gtk::Allocation pane = program.pane().get_allocation();
    BareView bare(pane.get_width(), pane.get_height());
    qmtest::drain(std::chrono::milliseconds(300));
    std::printf("browser pane %d x %d; %d pairs per file, alternating which side goes first\n",
                pane.get_width(), pane.get_height(), pairs);

    // Each side shows the small page between two measured loads, so every load is a new one.
    auto measureProgram = [&](FileRuns& file) {
        program.preview(blank);
        file.program.push_back(program.preview(file.path));
    };
    auto measureFloor = [&](FileRuns& file) {
        bare.load(blank);
        file.floor.push_back(bare.load(file.path));
    };
    for (FileRuns& file : files) {  // warm-up, not counted
        measureProgram(file);
        measureFloor(file);
        file.program.clear();
        file.floor.clear();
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
            std::printf("  pair %d %-9s  program %.3f s  bare view %.3f s  ratio %.3f\n", pair + 1,
                        file.label, file.program.back(), file.floor.back(),
                        file.program.back() / file.floor.back());
            std::fflush(stdout);
        }
    }

    std::vector<double> allRatios;
    for (const FileRuns& file : files) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < file.program.size(); ++i)
            ratios.push_back(file.program[i] / file.floor[i]);
        allRatios.insert(allRatios.end(), ratios.begin(), ratios.end());
        std::printf("%-9s  program median %.3f s  bare view median %.3f s  median ratio %.3f\n",
                    file.label, median(file.program), median(file.floor), median(ratios));
    }
    const double ratio = median(allRatios);
    std::printf("preview against a bare WebKit view: median ratio %.3f (goal at most 1.15: %s)\n",
                ratio, ratio <= 1.15 ? "met" : "NOT met");
    return 0;
}
