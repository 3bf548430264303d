// Office documents and books on the real engine: a Word and an OpenDocument text show their
// pages in the engine's PDF viewer, converted by LibreOffice, and a book its contents and first
// chapter; a second showing comes from the cache, moving on ends LibreOffice, and without it the
// page says what to install. The next file chosen shows after each.
#include "BrowserHarness.h"

#include "base/GHandles.h"
#include "support/OfficeFiles.h"

#include <glib/gstdio.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

using qmtest::BrowserHarness;
using qmtest::read_file;
using qmtest::TempDir;
using qmtest::write_file;

namespace {

// LibreOffice's first start in a new profile takes seconds, longer on a busy machine.
constexpr auto kConversionBound = std::chrono::seconds(90);

struct CountResult {
    bool done = false;
    guint count = 0;
};

void on_counted(WebKitFindController*, guint count, gpointer data) {
    auto& result = *static_cast<CountResult*>(data);
    result.count = count;
    result.done = true;
}

void on_not_found(WebKitFindController*, gpointer data) {
    static_cast<CountResult*>(data)->done = true;
}

// Whether a person sees `text` on the page, in any of its frames: the PDF viewer draws its pages
// with their text in a frame of its own, where the find bar's search reaches too.
bool page_shows(WebKitWebView* view, const std::string& text) {
    WebKitFindController* find = webkit_web_view_get_find_controller(view);
    CountResult result;
    const gulong counted =
        g_signal_connect(find, "counted-matches", G_CALLBACK(on_counted), &result);
    const gulong missed =
        g_signal_connect(find, "failed-to-find-text", G_CALLBACK(on_not_found), &result);
    webkit_find_controller_count_matches(find, text.c_str(), WEBKIT_FIND_OPTIONS_NONE, 10);
    // Before the first document there is nothing to search, and no answer: the caller asks again.
    qmtest::run_until([&] { return result.done; }, std::chrono::seconds(1));
    g_signal_handler_disconnect(find, counted);
    g_signal_handler_disconnect(find, missed);
    return result.count > 0;
}

std::string found_program(const char* name) {
    qm::GCharPtr path(g_find_program_in_path(name));
    return path ? path.get() : "";
}

// Whether any process of group `group` still runs (a zombie has ended).
bool group_runs(int group) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = read_file(entry.path().string() + "/stat");
        const std::size_t close = stat.rfind(')');
        char state = 0;
        int parent = 0, processGroup = 0;
        if (close != std::string::npos &&
            std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &processGroup) ==
                3 &&
            processGroup == group && state != 'Z')
            return true;
    }
    return false;
}

class DocumentE2E : public ::testing::Test {
protected:
    void SetUp() override {
        office_ = found_program("soffice");
        path_ = g_getenv("PATH") ? g_getenv("PATH") : "";
        write_file(dir / "next.txt", "次のファイル");
    }
    void TearDown() override { g_setenv("PATH", path_.c_str(), TRUE); }

    // LibreOffice is run through a stand-in found first on the PATH: it writes down its process
    // group, then runs the real one, and, when `lingers`, stays on after it.
    void run_office_through_stand_in(bool lingers) {
        const std::string bin = dir / "bin";
        std::filesystem::create_directory(bin);
        write_file(bin + "/soffice", "#!/bin/sh\necho $$ >> '" + dir / "runs" + "'\n" +
                                         (lingers ? "'" + office_ + "' \"$@\"\nexec sleep 1000\n"
                                                  : "exec '" + office_ + "' \"$@\"\n"));
        g_chmod((bin + "/soffice").c_str(), 0755);
        g_setenv("PATH", (bin + ":" + path_).c_str(), TRUE);
    }
    std::vector<int> runs() const {
        std::vector<int> groups;
        std::istringstream in(read_file(dir / "runs"));
        for (int group = 0; in >> group;) groups.push_back(group);
        return groups;
    }
    bool shows(const std::string& text) {
        return qmtest::run_until([&] { return page_shows(web.browser.view(), text); },
                                 kConversionBound);
    }
    // The next file chosen shows, under its own address.
    void next_file_shows() {
        ASSERT_TRUE(web.load(dir / "next.txt"));
        EXPECT_EQ(web.browser.location(), dir / "next.txt");
        EXPECT_TRUE(shows("次のファイル"));
    }

    TempDir dir;
    BrowserHarness web;
    std::string office_, path_;
};

TEST_F(DocumentE2E, EachKindShowsWhatAPersonReads) {
    if (office_.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    qmtest::write_docx(dir / "報告書.docx", {"四半期の報告", "二ページ目の結論"});
    qmtest::write_odt(dir / "議事録.odt", {"会議の議事録", "出席者の一覧"});
    qmtest::write_epub(dir / "猫.epub", "猫の物語",
                       {"<h1>第一章</h1><p>吾輩は猫である。名前はまだ無い。</p>"
                        "<img src=\"../cat.png\" alt=\"猫の絵\"/>"},
                       {{"cat.png", qmtest::png_picture(32)}});
    const struct {
        const char* file;
        std::vector<const char*> seen;
    } cases[] = {
        {"報告書.docx", {"四半期の報告", "二ページ目の結論"}},
        {"議事録.odt", {"会議の議事録", "出席者の一覧"}},
        {"猫.epub", {"猫の物語", "目次", "第1章", "吾輩は猫である。"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        web.browser.navigate(dir / c.file);
        for (const char* text : c.seen) EXPECT_TRUE(shows(text)) << text;
        EXPECT_EQ(web.browser.location(), dir / c.file);
        next_file_shows();
    }
    // The book's picture came from the book itself, drawn at its size.
    web.load(dir / "猫.epub");
    EXPECT_EQ(web.evaluate("document.images[0].naturalWidth"), "32");
    EXPECT_EQ(web.evaluate("document.images[0].src.startsWith('data:image/png')"), "true");
}

TEST_F(DocumentE2E, ASecondShowingComesFromTheCacheWithoutLibreOffice) {
    if (office_.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    run_office_through_stand_in(false);
    qmtest::write_odt(dir / "a.odt", {"一度だけ変換される"});
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        web.browser.navigate(dir / "a.odt");
        EXPECT_TRUE(shows("一度だけ変換される"));
        next_file_shows();
    }
    // Back to the document, under its own address, from the cache too.
    web.browser.go_back();
    EXPECT_TRUE(shows("一度だけ変換される"));
    EXPECT_EQ(web.browser.location(), dir / "a.odt");
    EXPECT_EQ(runs().size(), 1u);
}

TEST_F(DocumentE2E, MovingOnEndsLibreOfficeAndTheNextFileShows) {
    if (office_.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // The stand-in never ends by itself: the conversion is under way whenever the person moves.
    run_office_through_stand_in(true);
    qmtest::write_docx(dir / "長い.docx", {"終わらない変換"});
    web.browser.navigate(dir / "長い.docx");
    // The pane names the file meanwhile.
    EXPECT_TRUE(shows("変換中"));
    EXPECT_TRUE(shows("長い.docx"));
    ASSERT_TRUE(qmtest::run_until([&] { return !runs().empty(); }, kConversionBound));
    next_file_shows();
    EXPECT_TRUE(qmtest::run_until([&] { return !group_runs(runs().front()); }));
}

TEST_F(DocumentE2E, WithoutLibreOfficeThePageSaysWhatToInstall) {
    const std::string empty = dir / "empty";
    std::filesystem::create_directory(empty);
    g_setenv("PATH", empty.c_str(), TRUE);
    qmtest::write_docx(dir / "a.docx", {"見えない"});
    ASSERT_TRUE(web.load(dir / "a.docx"));
    const std::string text = web.evaluate("document.body.innerText");
    EXPECT_NE(text.find("LibreOffice"), std::string::npos) << text;
    EXPECT_NE(text.find("libreoffice-writer-nogui"), std::string::npos) << text;
    EXPECT_NE(text.find("a.docx"), std::string::npos) << text;
    g_setenv("PATH", path_.c_str(), TRUE);
    next_file_shows();
}

}  // namespace
