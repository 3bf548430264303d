// Document benchmark: the time from asking the browser pane for a 10-page Word (.docx) and
// OpenDocument (.odt) text to its first page's text shown by the engine's PDF viewer, cold (no
// PDF cached: LibreOffice converts it) and cached, against `soffice --headless --convert-to pdf`
// of the same file alone in the same run, pair by pair, alternating which side goes first.
// LibreOffice's profile is made once before measuring, for both sides, as after a first use. The
// floor shows nothing, so the cold showing less the cached one (the viewer's own time) is set
// against it too.
#include "BenchSetup.h"
#include "Statistics.h"
#include "base/GHandles.h"
#include "browser/engine/WebKitBrowser.h"
#include "previews/documents/DocumentConversion.h"

#include "support/MainLoop.h"
#include "support/OfficeFiles.h"
#include "support/TempDir.h"

#include <glib.h>
#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qmbench::median;
using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(120);

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Count {
    bool done = false;
    guint found = 0;
};

// Whether the pane shows `text` in any frame (the viewer draws its pages in a frame of its own).
bool shows(WebKitWebView* view, const std::string& text) {
    WebKitFindController* find = webkit_web_view_get_find_controller(view);
    Count count;
    auto counted = +[](WebKitFindController*, guint n, gpointer data) {
        static_cast<Count*>(data)->found = n;
        static_cast<Count*>(data)->done = true;
    };
    auto missed =
        +[](WebKitFindController*, gpointer data) { static_cast<Count*>(data)->done = true; };
    const gulong a = g_signal_connect(find, "counted-matches", G_CALLBACK(counted), &count);
    const gulong b = g_signal_connect(find, "failed-to-find-text", G_CALLBACK(missed), &count);
    webkit_find_controller_count_matches(find, text.c_str(), WEBKIT_FIND_OPTIONS_NONE, 1);
    qmtest::run_until([&] { return count.done; }, std::chrono::seconds(1));
    g_signal_handler_disconnect(find, a);
    g_signal_handler_disconnect(find, b);
    return count.found > 0;
}

class Pane {
public:
    Pane() {
        window_.set_default_size(1000, 800);
        window_.add(browser_.widget());
        window_.show_all();
    }
    // Seconds from asking for `path` to `text` shown.
    double show(const std::string& path, const std::string& text) {
        const auto start = Clock::now();
        browser_.navigate(path);
        if (!qmtest::run_until([&] { return shows(browser_.view(), text); }, kBound)) {
            std::fprintf(stderr, "%s never showed \"%s\"\n", path.c_str(), text.c_str());
            std::abort();
        }
        return seconds(Clock::now() - start);
    }

private:
    Gtk::Window window_;
    qm::WebKitBrowser browser_;
};

// LibreOffice alone, as a person would run it, with a profile of its own.
double convert_alone(const std::string& office, const std::string& profile, const std::string& path,
                     const std::string& out) {
    qm::GCharPtr profileUri(g_filename_to_uri(profile.c_str(), nullptr, nullptr));
    const std::string installation = std::string("-env:UserInstallation=") + profileUri.get();
    const char* argv[] = {office.c_str(), installation.c_str(), "--headless", "--convert-to", "pdf",
                          "--outdir",     out.c_str(),          path.c_str(), nullptr};
    const auto start = Clock::now();
    gint status = 0;
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL |
                                               G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, nullptr, &status, nullptr) ||
        !g_spawn_check_wait_status(status, nullptr)) {
        std::fprintf(stderr, "soffice failed on %s\n", path.c_str());
        std::abort();
    }
    return seconds(Clock::now() - start);
}

void forget_cached_pdfs(const std::string& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".pdf") std::filesystem::remove(entry.path());
}

struct Kind {
    const char* label;
    std::string path;
    std::vector<double> cold, cached, alone;
};

}  // namespace

int main(int argc, char** argv) {
    const int pairs = std::max(5, argc > 1 ? std::atoi(argv[1]) : 5);
    qmtest::TempDir home;
    g_setenv("XDG_CACHE_HOME", (home / "cache").c_str(), TRUE);
    if (!qmbench::open_display(argc, argv, "bench-documents")) return 1;
    const std::string office = qm::office_program({});
    if (office.empty()) {
        std::fprintf(stderr, "needs LibreOffice (scripts/setup installs it)\n");
        return 1;
    }

    // Pages named in kanji: LibreOffice sets a space between a digit and Japanese text.
    const char* numbers[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    std::vector<std::string> pages;
    for (const char* number : numbers) {
        std::string text = std::string("第") + number + "ページ。";
        for (int i = 0; i < 20; ++i)
            text += "四半期の売上は前年同期比で伸び、主力製品の出荷も堅調に推移した。";
        pages.push_back(text);
    }
    std::vector<Kind> kinds = {{"10-page .docx", home / "report.docx", {}, {}, {}},
                               {"10-page .odt", home / "minutes.odt", {}, {}, {}}};
    qmtest::write_docx(kinds[0].path, pages);
    qmtest::write_odt(kinds[1].path, pages);
    const std::string other = home / "other.txt";
    qmtest::write_file(other, "another file");
    const std::string out = home / "alone-out";
    const std::string aloneProfile = home / "alone-profile";
    std::filesystem::create_directory(out);

    Pane pane;
    const std::string firstPage = "第一ページ。";
    // Warm-up, not counted: both profiles made, the engine's viewer loaded once.
    pane.show(kinds[0].path, firstPage);
    convert_alone(office, aloneProfile, kinds[0].path, out);
    const std::string cache = qm::document_cache_dir();
    std::printf("LibreOffice %s; %d pairs per kind, alternating which side goes first\n",
                office.c_str(), pairs);

    for (int pair = 0; pair < pairs; ++pair) {
        for (Kind& kind : kinds) {
            auto program = [&] {
                pane.show(other, "another file");
                forget_cached_pdfs(cache);
                kind.cold.push_back(pane.show(kind.path, firstPage));
                pane.show(other, "another file");
                kind.cached.push_back(pane.show(kind.path, firstPage));
            };
            auto alone = [&] {
                kind.alone.push_back(convert_alone(office, aloneProfile, kind.path, out));
            };
            if (pair % 2 == 0) {
                program();
                alone();
            } else {
                alone();
                program();
            }
            std::printf(
                "  pair %d %-13s cold %.3f s  cached %.3f s  soffice alone %.3f s  "
                "ratio %.2f  (cold - cached) / alone %.2f\n",
                pair + 1, kind.label, kind.cold.back(), kind.cached.back(), kind.alone.back(),
                kind.cold.back() / kind.alone.back(),
                (kind.cold.back() - kind.cached.back()) / kind.alone.back());
            std::fflush(stdout);
        }
    }
    // The floor shows nothing: what the program adds to LibreOffice's work is the cold showing
    // less the cached one, which is the viewer's own time.
    bool met = true;
    for (const Kind& kind : kinds) {
        std::vector<double> ratios, added;
        for (std::size_t i = 0; i < kind.cold.size(); ++i) {
            ratios.push_back(kind.cold[i] / kind.alone[i]);
            added.push_back((kind.cold[i] - kind.cached[i]) / kind.alone[i]);
        }
        const double cached = median(kind.cached), conversion = median(added);
        const bool conversionMet = conversion <= 1.2, cachedMet = cached <= 0.5;
        met = met && conversionMet && cachedMet;
        std::printf(
            "%-13s first page cold median %.3f s, soffice alone %.3f s: ratio %.2f; "
            "cold less cached against soffice alone %.2f (goal at most 1.2: %s); cached "
            "%.3f s (goal at most 0.5 s: %s)\n",
            kind.label, median(kind.cold), median(kind.alone), median(ratios), conversion,
            conversionMet ? "met" : "NOT met", cached, cachedMet ? "met" : "NOT met");
    }
    std::printf("all goals %s\n", met ? "met" : "NOT met");
    return 0;
}
