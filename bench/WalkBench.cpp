// Walking benchmark: the Down key held in the file list through a folder of 1,000 files of
// mixed kinds (text, code and minified scripts, Markdown, JSON, CSV, pictures, archives) at 30
// keys a second, the keys typed through the display server; against the bare engine (a window
// with one web view) loading each file's file:// address in turn at the same rate. Each side is
// a fresh process of this program, the pairs alternating which goes first. For each: the longest
// time the main loop was kept from running, how many times it was kept 50 ms or more, the CPU
// time of the process and the engine's processes under it over the walk, and their PSS at its end.
#include "BenchSetup.h"
#include "ProcessMemory.h"
#include "StallMeter.h"
#include "Statistics.h"
#include "browser/engine/WebKitBrowser.h"
#include "mainwindow/MainWindow.h"

#include "support/GuiEvents.h"
#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <archive.h>
#include <archive_entry.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtkmm.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using qmbench::Clock;
using qmbench::median;
// A multiple of 20, so the kinds come in whole rounds: 100 files of each of the nine fixed kinds,
// 50 minified scripts and 50 tar.gz archives.
constexpr int kFiles = 1000;
// Whole microseconds, 33,333 of them, so the 999 steps that walk 1,000 files are sent over about
// 33.3 seconds.
constexpr auto kKeyPeriod = std::chrono::microseconds(1'000'000 / 30);

// Appends whole pieces until `bytes` is reached, so the result may run past it by less than one
// piece and no character is cut in two. The piece must not be empty, or the loop would not end.
std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
}

// The line number is passed three times, so a format may hold up to three %d and no other
// conversion; what it does not use is ignored, as in the CSV rows with two. A line is cut at 255
// bytes.
std::string numbered(const char* format, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        char line[256];
        std::snprintf(line, sizeof line, format, i, i, i);
        text += line;
    }
    return text;
}

// Writes 40 small text entries, as a zip or as a gzipped tar. The body is made of whole 22-byte
// lines, so asking for 2,048 bytes gives 94 lines, 2,068 bytes, and the entry's size is taken from
// the body itself, not from the number asked for.
void write_archive(const std::string& path, bool zip) {
    archive* out = archive_write_new();
    if (zip) {
        archive_write_set_format_zip(out);
    } else {
        archive_write_set_format_pax_restricted(out);
        archive_write_add_filter_gzip(out);
    }
    // libarchive wants the format and the filter chosen before the output is opened.
    archive_write_open_filename(out, path.c_str());
    const std::string body = repeated("archived line of text\n", 2048);
    for (int i = 0; i < 40; ++i) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, ("folder/entry " + std::to_string(i) + ".txt").c_str());
        // The size goes into the entry's header, which is written ahead of the data, so it has to
        // be set before archive_write_header.
        archive_entry_set_size(entry, static_cast<la_int64_t>(body.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_write_header(out, entry);
        archive_write_data(out, body.data(), body.size());
        archive_entry_free(entry);
    }
    archive_write_close(out);
    archive_write_free(out);
}

// The seed shifts the red and blue channels, so the pictures differ. The seeds used are 6, 16, up
// to 996; two of them would give the same bytes only if they were a multiple of 1,280 apart, which
// is more than the whole range.
void write_picture(const std::string& path, int seed) {
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 320, 240);
    guchar* pixels = gdk_pixbuf_get_pixels(picture);
    // Rows may be padded, so a row is found by the stride and not by 320 * 3 bytes.
    const int stride = gdk_pixbuf_get_rowstride(picture);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            guchar* p = pixels + y * stride + x * 3;
            p[0] = static_cast<guchar>(x + seed);
            // Channels wrap at 256: at row 200 the value is 400 - 256 = 144.
            p[1] = static_cast<guchar>(y * 2);
            p[2] = static_cast<guchar>((x ^ y) + seed);
        }
    gdk_pixbuf_save(picture, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(picture);
}

// The folder: the kinds in turn, named so that the list shows them in this order.
void make_folder(const std::string& folder) {
    // The texts are built once and written again for each file of their kind; only the pictures
    // differ from one file to the next.
    const std::string prose = repeated(
        "日本語の文章と English words が交じった段落です。The quick brown fox jumps. \n", 4096);
    const std::string js = numbered("function f%d(a) { return a + \"x%d\"; } // %d\n", 700);
    const std::string c = numbered("static int f%d(int a) { return a * %d; } /* %d */\n", 250);
    const std::string py = numbered("def f%d(a):\n    return a + %d  # %d\n", 150);
    // No newline in the piece, so the file is one single line of a little over 1 MiB.
    const std::string minified =
        repeated("var a=\"s\";function g(b){return b+1}if(a){c=[1,2]};", 1 << 20);
    const std::string markdown =
        numbered("## 見出し %d\n\n本文 %d の段落、*強調* と `code %d`。\n\n", 120);
    std::string json = "[";
    for (int i = 0; i < 300; ++i)
        json += (i ? "," : "") + std::string("{\"名前\":\"値 ") + std::to_string(i) +
                "\",\"n\":" + std::to_string(i) + ",\"list\":[1,2,3]}";
    json += "]";
    const std::string csv = "名前,値,メモ\n" + numbered("行 %d,%d,メモ %d\n", 600);
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        // Padding to four digits makes the order of the names as text the order of the numbers:
        // without it "10" would sort before "2". files_of relies on this too, so both sides walk
        // the same files in the same order.
        std::snprintf(name, sizeof name, "/%04d", i);
        const std::string base = folder + name;
        switch (i % 10) {
        case 0: qmtest::write_file(base + " note.txt", prose); break;
        case 1: qmtest::write_file(base + " lib.js", js); break;
        case 2: qmtest::write_file(base + " tool.c", c); break;
        case 3: qmtest::write_file(base + " readme.md", markdown); break;
        case 4: qmtest::write_file(base + " data.json", json); break;
        case 5: qmtest::write_file(base + " table.csv", csv); break;
        case 6: write_picture(base + " picture.png", i); break;
        case 7: write_archive(base + " bundle.zip", true); break;
        case 8: qmtest::write_file(base + " run.py", py); break;
        default:
            // The last of the ten places is shared by two kinds: 9, 29, 49 are minified scripts,
            // 19, 39, 59 are tar.gz archives.
            if (i % 20 == 9) {
                qmtest::write_file(base + " app.min.js", minified);
            } else {
                write_archive(base + " backup.tar.gz", false);
            }
        }
    }
}

// The directory is read in no promised order, so the paths are sorted; with the padded numbers
// this is the order in which they were made.
std::vector<std::string> files_of(const std::string& folder) {
    std::vector<std::string> files;
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    while (const char* name = g_dir_read_name(dir)) files.push_back(folder + "/" + name);
    g_dir_close(dir);
    std::sort(files.begin(), files.end());
    return files;
}

// CPU time of the process and every process under it, in seconds.
double tree_cpu_seconds() {
    double total = 0;
    // The tree is listed anew at each call. A process that is gone by the time its stat is read
    // leaves an empty line and is skipped, so its time is not in the sum.
    for (pid_t pid : qmbench::process_tree(getpid())) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The second field is the command name in parentheses, which may hold spaces and
        // parentheses itself, so the fields are counted from the last one closed.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        // Skipping the parenthesis and the space after it makes the first word read field 3, which
        // is where the loop below starts counting; utime and stime are fields 14 and 15.
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        // The fields are in clock ticks: at 100 ticks a second, 250 of user and 50 of system time
        // make 3.0 seconds.
        total += static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return total;
}

// Every time the main loop was kept from running a high-priority 1 ms timeout, while on.
class DispatchMeter {
public:
    // `where` names what was shown, for the long ones, which are told on the standard error.
    explicit DispatchMeter(std::function<std::string()> where)
        : where_(std::move(where)),
          source_(g_timeout_add_full(G_PRIORITY_HIGH, 1, on_tick, this, nullptr)) {}
    // Sets the last tick to now, so that the time before the walk is not taken for a gap. The
    // longest gap and the list of gaps are not cleared, so a meter serves one walk.
    void start() {
        on_ = true;
        started_ = last_ = Clock::now();
    }
    void stop() { on_ = false; }
    double longest() const { return longest_; }
    // Only gaps of 20 ms or more are kept, so the limit must not be below 0.02.
    int over(double limit) const {
        return static_cast<int>(
            std::count_if(gaps_.begin(), gaps_.end(), [&](double gap) { return gap >= limit; }));
    }

private:
    // The timeout is due every millisecond at high priority, so the time between two calls is, but
    // for that millisecond, the time the loop was busy with something else. It runs on the main
    // thread, which is why `where_` may read what the loop's handlers write.
    static gboolean on_tick(gpointer self) {
        auto& meter = *static_cast<DispatchMeter*>(self);
        const auto now = Clock::now();
        if (meter.on_) {
            const double gap = qmbench::seconds(now - meter.last_);
            meter.longest_ = std::max(meter.longest_, gap);
            if (gap >= 0.02) meter.gaps_.push_back(gap);
            if (gap >= 0.05)
                std::fprintf(stderr, "dispatch of %.0f ms at %.2f s, after %s\n", gap * 1000,
                             qmbench::seconds(now - meter.started_), meter.where_().c_str());
        }
        // Set while the meter is off as well. `now` was read before the line was printed, so the
        // time spent printing falls into the next gap.
        meter.last_ = now;
        return G_SOURCE_CONTINUE;
    }
    std::function<std::string()> where_;
    qm::SourceId source_;
    bool on_ = false;
    Clock::time_point last_ = Clock::now(), started_;
    double longest_ = 0;
    std::vector<double> gaps_;
};

// Times are in seconds and PSS in MiB, -1 where it could not be read. A dispatch of 120 ms counts
// both in over50 and in over100.
struct WalkResult {
    double longest = 0, cpu = 0, wall = 0, pss = 0;
    int over50 = 0, over100 = 0;
};

// The line by which a subject process hands its result to run_subject, which reads the fields back
// by position: the two must keep the same order.
void report(const WalkResult& r) {
    std::printf("RESULT %.4f %d %d %.3f %.3f %.1f\n", r.longest, r.over50, r.over100, r.cpu, r.wall,
                r.pss);
}

// Runs `tick` from the main loop `count` times at the key rate, from a thread of its own so that
// a held-up loop does not slow the rate down; then waits until `done` holds.
template <typename Tick, typename Done>
WalkResult walk(int count, Tick tick, Done done, std::function<std::string()> where) {
    DispatchMeter meter(std::move(where));
    // Lets the work left from starting up end before the CPU time and the clock are read, so that
    // it is not charged to the walk.
    qmtest::drain(std::chrono::seconds(1));
    const double cpu = tree_cpu_seconds();
    const auto start = Clock::now();
    meter.start();
    tick();  // the first, on this thread
    std::atomic<bool> finished{false};
    std::thread pacer([&] {
        // Each step is timed from the one due before it, not from when that one ran, so lateness
        // does not add up: a thread woken late finds the next times already past and catches up.
        auto next = Clock::now();
        for (int i = 1; i < count; ++i) {
            next += kKeyPeriod;
            std::this_thread::sleep_until(next);
            // All ticks but the first run on this thread, so `tick` may not touch the widgets or
            // the engine: one caller sends keys on its own display connection, the other queues an
            // idle call.
            tick();
        }
        finished = true;
    });
    // A loop of its own, run as the program runs its own: the main context is held throughout,
    // so that no other thread takes it between two turns of the loop.
    struct Watch {
        GMainLoop* loop;
        std::function<bool()> over;
    } watch{g_main_loop_new(nullptr, FALSE), [&, bound = Clock::now() + std::chrono::seconds(180)] {
                // `done` is asked only once the last tick was sent, and on the main thread, where
                // the strings it compares are written. The 180 seconds end a walk whose last file
                // never finishes.
                return (finished.load() && done()) || Clock::now() > bound;
            }};
    const guint check = g_timeout_add(
        10,
        +[](gpointer data) -> gboolean {
            auto& w = *static_cast<Watch*>(data);
            if (w.over()) g_main_loop_quit(w.loop);
            return G_SOURCE_CONTINUE;
        },
        &watch);
    g_main_loop_run(watch.loop);
    g_source_remove(check);
    g_main_loop_unref(watch.loop);
    // The thread uses this function's locals by reference, so it must have ended before they go.
    // If the bound ended the loop early, this waits for the remaining ticks.
    pacer.join();
    // The meter is still on, so work that trails the last file counts; these 500 ms are part of
    // the wall time on both sides.
    qmtest::drain(std::chrono::milliseconds(500));
    meter.stop();
    WalkResult result;
    result.wall = qmbench::seconds(Clock::now() - start);
    result.cpu = tree_cpu_seconds() - cpu;
    result.longest = meter.longest();
    result.over50 = meter.over(0.05);
    result.over100 = meter.over(0.1);
    const auto pss = qmbench::tree_proportional_ki_b(getpid());
    result.pss = pss ? *pss / 1024.0 : -1;
    return result;
}

int run_program(const std::string& folder, const std::string& settings) {
    qm::Environment environment;
    environment.settings_path = settings;
    environment.screen = Gdk::Rectangle(0, 0, 1280, 1024);
    environment.documents_folder = [] { return std::string("/"); };
    environment.make_browser = [] { return std::make_unique<qm::WebKitBrowser>(); };
    auto window = std::make_unique<qm::MainWindow>(std::move(environment));
    window->show();
    std::string last;
    // `last` is the one sign of progress here: it tells when the first file is shown, when the
    // walk is over, and which file to name for a long dispatch.
    window->browser->signal_finished().connect([&](const std::string& url) { last = url; });
    if (!qmtest::run_until([&] { return window->browser->has_document(); },
                           std::chrono::seconds(60)))
        return 1;
    window->folder_panes().open_location(folder + "/");
    auto& list = window->folder_panes().list();
    // The list must be on this folder and filled, as its row count gives the number of keys and
    // its last row the end of the walk.
    if (!qmtest::run_until([&] { return list.folder() == folder && list.loaded(); })) return 1;
    if (!qmtest::make_active(*window)) return 1;
    list.select_row(0);
    list.view().grab_focus();
    const std::string first = list.item_path(0), end = list.item_path(list.row_count() - 1);
    // The first file is shown before the measuring starts, so the walk is 999 keys for 1,000
    // files; the bare side loads its first file ahead in the same way.
    if (!qmtest::run_until([&] { return last == first; }, std::chrono::seconds(30))) return 1;
    // The keys come through the display server on a connection of their own.
    Display* keys = XOpenDisplay(nullptr);
    const KeyCode down = XKeysymToKeycode(keys, XK_Down);
    std::mutex lock;
    const WalkResult result = walk(
        list.row_count() - 1,
        [&] {
            // Keeps the calls on this connection one at a time, as the first comes from the main
            // thread and the others from the pacing one.
            std::lock_guard hold(lock);
            XTestFakeKeyEvent(keys, down, True, CurrentTime);
            XTestFakeKeyEvent(keys, down, False, CurrentTime);
            // Nothing is read back on this connection, so without the flush the events could wait
            // in Xlib's buffer and arrive in a bunch instead of at the key rate.
            XFlush(keys);
        },
        [&] { return last == end; },
        [&] { return last + ", row " + std::to_string(list.selected_row().value_or(-1)); });
    XCloseDisplay(keys);
    // Reached when the time bound ended the walk; the result is reported all the same, so this
    // line is what tells such a run from a full one.
    if (last != end) std::fprintf(stderr, "the walk ended on %s\n", last.c_str());
    report(result);
    return 0;
}

int run_bare(const std::string& folder) {
    const std::vector<std::string> files = files_of(folder);
    auto settings = qm::browser_settings();
    Gtk::Window window;
    window.set_default_size(900, 700);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings.get()));
    window.add(*Glib::wrap(GTK_WIDGET(view)));
    window.show_all();
    struct State {
        std::string last;
    } state;
    // What the engine cannot show is left, as it would be downloaded otherwise.
    g_signal_connect(view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer) -> gboolean {
                         // Other decisions, such as those on navigation, are left to the engine's
                         // default by returning FALSE; only a response whose type it cannot show
                         // is taken over.
                         if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
                         auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
                         if (webkit_response_policy_decision_is_mime_type_supported(response))
                             return FALSE;
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                     }),
                     nullptr);
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                         if (event != WEBKIT_LOAD_FINISHED) return;
                         const char* uri = webkit_web_view_get_uri(v);
                         static_cast<State*>(data)->last = uri ? uri : "";
                     }),
                     &state);
    auto uri_of = [](const std::string& path) { return Glib::filename_to_uri(path); };
    webkit_web_view_load_uri(view, uri_of(files[0]).c_str());
    if (!qmtest::run_until([&] { return !state.last.empty(); }, std::chrono::seconds(60))) return 1;
    struct Step {
        WebKitWebView* view;
        std::string uri;
    };
    // Starts at 1, as file 0 is already loaded. Atomic because the first tick runs on the main
    // thread and the rest on the pacing one.
    std::atomic<std::size_t> next{1};
    const std::string end = uri_of(files.back());
    const WalkResult result = walk(
        static_cast<int>(files.size()) - 1,
        [&] {
            const std::size_t at = next++;
            auto* step = new Step{view, uri_of(files[std::min(at, files.size() - 1)])};
            // Queued, as a key is: run by the loop, never on the pacing thread.
            g_idle_add_full(
                G_PRIORITY_DEFAULT,
                +[](gpointer data) -> gboolean {
                    // Takes back the ownership that the tick gave up with `new`, so the step is
                    // freed once its load has been started.
                    std::unique_ptr<Step> owned(static_cast<Step*>(data));
                    webkit_web_view_load_uri(owned->view, owned->uri.c_str());
                    return G_SOURCE_REMOVE;
                },
                step, nullptr);
        },
        // The last address's load has ended, shown or, for what the engine cannot show, left.
        [&] { return state.last == end || !webkit_web_view_is_loading(view); },
        [&] { return state.last; });
    report(result);
    return 0;
}

// Runs one side in a new process and fills `result` from its output. False means that it could not
// be started or printed no result line, which is also how a subject that gave up early shows.
bool run_subject(const std::string& self, const std::string& kind, const std::string& folder,
                 const std::string& settings, WalkResult& result) {
    std::vector<std::string> args{self, "--subject", kind, folder, settings};
    std::vector<char*> argv;
    // The pointers go into the strings of `args`, which must not change or go away before the
    // spawn; the list ends with a null pointer.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gint status = 0;
    GError* error = nullptr;
    // Only the standard output is caught. The standard error is inherited, so the long dispatches
    // a subject tells of appear at once on this program's own.
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                      nullptr, &status, &error)) {
        std::fprintf(stderr, "cannot start %s: %s\n", kind.c_str(), error->message);
        return false;
    }
    const std::string text = out ? out : "";
    g_free(out);
    // The last such line is taken, so anything printed before it does no harm.
    const std::size_t at = text.rfind("RESULT ");
    if (at == std::string::npos) return false;
    std::istringstream fields(text.substr(at + 7));
    fields >> result.longest >> result.over50 >> result.over100 >> result.cpu >> result.wall >>
        result.pss;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The subject's side of run_subject. The display is opened only here: the process that starts
    // the subjects and sums up does without one.
    if (argc >= 5 && std::string(argv[1]) == "--subject") {
        if (!qmbench::open_display(argc, argv, "bench-walk")) return 1;
        return std::string(argv[2]) == "program" ? run_program(argv[3], argv[4])
                                                 : run_bare(argv[3]);
    }
    if (argc == 3 && std::string(argv[1]) == "--make") {  // the folder alone, to look into a run
        make_folder(argv[2]);
        return 0;
    }
    // Two pairs by default and at least one; an argument that is no number reads as 0 and becomes
    // 1.
    const int pairs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 2);
    qmtest::TempDir folder, settings;
    make_folder(folder.path());
    qm::GCharPtr self(g_file_read_link("/proc/self/exe", nullptr));
    std::printf("%d files, Down at 30 keys a second; %d pairs, alternating which side goes first\n",
                kFiles, pairs);
    std::vector<WalkResult> programs, bares;
    for (int pair = 0; pair < pairs; ++pair) {
        for (int side = 0; side < 2; ++side) {
            // Pair 0 runs the program first, pair 1 the bare engine first, and so on, so that
            // neither side always finds the files already cached by the other.
            const bool program = (side == 0) == (pair % 2 == 0);
            WalkResult result;
            if (!run_subject(self.get(), program ? "program" : "bare", folder.path(),
                             settings / "Quillmere.ini", result)) {
                std::fprintf(stderr, "the %s run failed\n", program ? "program" : "bare engine");
                return 1;
            }
            std::printf(
                "  pair %d %-11s longest dispatch %.0f ms, %d over 50 ms (%d over 100), CPU %.2f "
                "s over %.1f s, PSS %.0f MiB\n",
                pair + 1, program ? "program" : "bare engine", result.longest * 1000, result.over50,
                result.over100, result.cpu, result.wall, result.pss);
            std::fflush(stdout);
            (program ? programs : bares).push_back(result);
        }
    }
    auto med = [](const std::vector<WalkResult>& runs, auto field) {
        std::vector<double> values;
        for (const WalkResult& r : runs) values.push_back(static_cast<double>(r.*field));
        return median(values);
    };
    double worst = 0;
    int over = 0;
    for (const WalkResult& r : programs) {
        worst = std::max(worst, r.longest);
        over = std::max(over, r.over50);
    }
    std::vector<double> cpuRatios;
    // Each pair adds one run to both lists, so equal indexes are runs of the same pair. The ratio
    // is taken within the pair and the median after, which keeps a drift of the machine between
    // pairs out of it.
    for (std::size_t i = 0; i < programs.size(); ++i)
        cpuRatios.push_back(programs[i].cpu / bares[i].cpu);
    const double cpu = median(cpuRatios);
    std::printf(
        "program: longest dispatch %.0f ms (median %.0f), over 50 ms at most %d; bare engine: "
        "longest %.0f ms (median), over 50 ms %.0f (median)\n",
        worst * 1000, med(programs, &WalkResult::longest) * 1000, over,
        med(bares, &WalkResult::longest) * 1000, med(bares, &WalkResult::over50));
    std::printf("CPU: program %.2f s, bare engine %.2f s (medians), median ratio %.2f\n",
                med(programs, &WalkResult::cpu), med(bares, &WalkResult::cpu), cpu);
    std::printf("PSS at the end: program %.0f MiB, bare engine %.0f MiB (medians)\n",
                med(programs, &WalkResult::pss), med(bares, &WalkResult::pss));
    // The dispatch goal is judged on the worst of the program's runs, the CPU goal on the median
    // ratio.
    std::printf(
        "no dispatch of 50 ms or more (goal: %s); CPU within 1.1x of the bare engine "
        "(goal: %s)\n",
        over == 0 ? "met" : "NOT met", cpu <= 1.1 ? "met" : "NOT met");
    // Missed goals are told in the text only; the status is 1 just when a side could not be run.
    return 0;
}
