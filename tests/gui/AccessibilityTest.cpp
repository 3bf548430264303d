// What assistive technology sees of the main window, read through AT-SPI by a separate process
// as a screen reader reads it.
#include "MainWindowFixture.h"
#include "browser/engine/FindBar.h"
#include "browser/engine/PageBar.h"
#include "support/FolderListed.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#ifndef QM_ATSPI_DUMP
#error "QM_ATSPI_DUMP names the program that reads the accessibility tree"
#endif

// The accessibility bridge is what these tests read, so it is on here, unlike in other tests;
// this runs before main() initialises GTK.
[[maybe_unused]] const bool kBridgeOn = [] {
    g_unsetenv("NO_AT_BRIDGE");
    return true;
}();

namespace {

using qmtest::run_until;

struct Node {
    std::string role, name;
    bool operator==(const Node&) const = default;
};

// This process's accessibility tree as AT-SPI gives it, read by qm_atspi_dump while the main
// loop here keeps answering its questions.
std::vector<Node> read_accessibility_tree() {
    const std::string pid = std::to_string(::getpid());
    GError* error = nullptr;
    GSubprocess* dump = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, QM_ATSPI_DUMP,
                                         pid.c_str(), "60", nullptr);
    if (!dump) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return {};
    }
    struct Result {
        bool done = false;
        std::string out;
    } result;
    g_subprocess_communicate_utf8_async(
        dump, nullptr, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
            auto* r = static_cast<Result*>(data);
            gchar* out = nullptr;
            if (g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), res, &out, nullptr,
                                                     nullptr) &&
                out)
                r->out = out;
            g_free(out);
            r->done = true;
        },
        &result);
    EXPECT_TRUE(run_until([&] { return result.done; }, std::chrono::seconds(90)));
    EXPECT_EQ(g_subprocess_get_exit_status(dump), 0) << "the program never reached AT-SPI";
    g_object_unref(dump);

    std::vector<Node> nodes;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' '), tab = line.find('\t');
        if (space == std::string::npos || tab == std::string::npos) continue;
        nodes.push_back({line.substr(space + 1, tab - space - 1), line.substr(tab + 1)});
    }
    return nodes;
}

bool has(const std::vector<Node>& nodes, const Node& node) {
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

class Accessibility : public qmtest::MainWindowTest {};

TEST_F(Accessibility, ScreenReadersSeeWhatAPersonSees) {
    std::filesystem::create_directory(dir / "docs");
    std::filesystem::create_directory(dir / "docs/資料");
    qmtest::write_file(dir / "docs/ページ.html", "<p>x</p>");
    qmtest::WindowOptions options;
    options.args = {dir / "docs"};
    qm::MainWindow& f = show(options);
    ASSERT_TRUE(run_until([&] { return qmtest::folder_listed(f.folder_panes().list()); }));
    f.status_bar.set_simple_text("ページが表示されました");
    next_frame();

    const std::vector<Node> nodes = read_accessibility_tree();
    ASSERT_FALSE(nodes.empty());
    for (const char* hint : {"戻る", "進む", "中止", "更新", "ホーム", "検索", "印刷..."})
        EXPECT_TRUE(has(nodes, {"push button", hint})) << "a tool button named " << hint;
    EXPECT_TRUE(has(nodes, {"status bar", "ページが表示されました"}));
    std::vector<std::string> radios;
    for (const Node& node : nodes)
        if (node.role == "radio menu item") radios.push_back(node.name);
    EXPECT_EQ(radios, (std::vector<std::string>{"最大(G)", "大(L)", "中(M)", "小(S)", "最小(A)"}));
    EXPECT_TRUE(has(nodes, {"tree table", "フォルダ ツリー"}));
    EXPECT_TRUE(has(nodes, {"table", "ファイル一覧"}));
    // The name cells of the tree and of the list carry the names shown.
    EXPECT_TRUE(has(nodes, {"table cell", "資料"}));
    EXPECT_TRUE(has(nodes, {"table cell", "ページ.html"}));
    // The address box is named for what it is, not for the address it holds.
    EXPECT_TRUE(has(nodes, {"combo box", "アドレス"}));
    EXPECT_TRUE(has(nodes, {"text", "アドレス"}));
    if (HasFailure()) {
        for (const Node& node : nodes)
            std::printf("%s\t%s\n", node.role.c_str(), node.name.c_str());
    }
}

// The find bar's controls are pictures and a placeholder: each still has a name to announce.
TEST(AccessibilityOfTheFindBar, EachControlIsNamed) {
    Gtk::Window window;
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    qm::FindBar bar(view, [] {});
    Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
    box.pack_start(*Glib::wrap(GTK_WIDGET(view)), true, true);
    box.pack_start(bar, Gtk::PACK_SHRINK);
    window.add(box);
    window.show_all();
    bar.open(true);
    ASSERT_TRUE(run_until([&] { return bar.get_mapped(); }));

    const std::vector<Node> nodes = read_accessibility_tree();
    EXPECT_TRUE(has(nodes, {"text", "ページ内を検索"}));
    for (const char* name : {"前を検索", "次を検索", "検索を閉じる", "すべて表示"})
        EXPECT_TRUE(has(nodes, {"push button", name})) << name;
    // The field's picture is named as shown, not by its icon's name.
    EXPECT_TRUE(has(nodes, {"icon", "検索"}));
    for (const Node& node : nodes) EXPECT_EQ(node.name.find("-symbolic"), std::string::npos);
    if (HasFailure()) {
        for (const Node& node : nodes)
            std::printf("%s\t%s\n", node.role.c_str(), node.name.c_str());
    }
}

// The page's bar is a notification told with its text, and its buttons are named in Japanese.
TEST(AccessibilityOfThePageBar, ItIsANotificationWithNamedButtons) {
    Gtk::Window window;
    qm::PageBar bar;
    window.add(bar);
    window.show_all();
    bar.show_notice("外部の内容を読み込みませんでした。", "外部の内容を読み込む", [] {});
    ASSERT_TRUE(run_until([&] { return bar.get_mapped(); }));

    const std::vector<Node> nodes = read_accessibility_tree();
    EXPECT_TRUE(has(nodes, {"notification", "外部の内容を読み込みませんでした。"}));
    EXPECT_TRUE(has(nodes, {"push button", "外部の内容を読み込む"}));
    EXPECT_TRUE(has(nodes, {"push button", "閉じる"}));
    if (HasFailure()) {
        for (const Node& node : nodes)
            std::printf("%s\t%s\n", node.role.c_str(), node.name.c_str());
    }
}

}  // namespace
