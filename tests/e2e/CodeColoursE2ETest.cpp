// The colours of a code page on the real engine: text first and colours when ready, a minified
// script of megabytes coloured up to the cap, and the colours of a file left never shown.
#include "BrowserHarness.h"

#include "previews/render/SourceHighlight.h"

#include <glib.h>

#include <string>

using qmtest::BrowserHarness;
using qmtest::TempDir;
using qmtest::write_file;

namespace {

std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
}

// Dense lines of code up to the cap, whose colouring takes many times longer than the page waits
// for its colours: the page is shown plain first and the colouring goes on after it.
std::string dense_lines(const std::string& piece) {
    std::string text;
    while (text.size() < 60 * 1024) text += repeated(piece, qm::kColouredLineChars - 100) + "\n";
    return text;
}

class CodeColoursE2E : public ::testing::Test {
protected:
    // A critical message, such as GtkSourceView's on a line it cannot take, fails the test.
    void SetUp() override {
        fatal_ = g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL));
    }
    void TearDown() override { g_log_set_always_fatal(fatal_); }

    std::string coloured_spans() {
        return web.evaluate("document.querySelectorAll('.code span[style]').length");
    }
    std::string shown_code() { return web.evaluate("document.querySelector('.code').innerText"); }

    GLogLevelFlags fatal_{};
    TempDir dir;
    BrowserHarness web;
};

TEST_F(CodeColoursE2E, AMinifiedScriptShowsItsTextAndThenItsColoursUpToTheCap) {
    const std::string line = repeated("var a=\"s\";f(1);if(a){b=[2,3]}", 5 * 1024 * 1024);
    write_file(dir / "app.min.js", line);
    ASSERT_TRUE(web.load(dir / "app.min.js"));
    const std::string head = shown_code();
    ASSERT_GT(head.size(), qm::kColouredLineChars);
    EXPECT_EQ(head, line.substr(0, head.size())) << "the head of its one line";
    ASSERT_TRUE(qmtest::run_until([&] { return coloured_spans() != "0"; })) << "coloured";
    // What the coloured spans hold lies within the cap; the rest of the line is plain text.
    const std::string colouredChars = web.evaluate(
        "(() => { const l = document.querySelector('.code .l'); const spans = "
        "l.querySelectorAll('span[style]'); const r = document.createRange(); "
        "r.setStart(l, 0); r.setEndAfter(spans[spans.length - 1]); "
        "return r.toString().length; })()");
    EXPECT_LE(std::stoul(colouredChars), qm::kColouredLineChars);
    EXPECT_EQ(shown_code(), head) << "colouring keeps the text";
}

TEST_F(CodeColoursE2E, AFileChosenWhileAnotherIsColouredShowsOnlyItsOwnColours) {
    const std::string first = dense_lines("var first=\"s\";f(1);");
    write_file(dir / "first.js", first);
    const std::string second = dense_lines("second = 'v' + f(2); ");
    write_file(dir / "second.py", second);
    ASSERT_TRUE(web.load(dir / "first.js"));
    EXPECT_EQ(shown_code() + "\n", first) << "the text is there before its colours";
    const std::size_t shown = web.of("Finished").size();
    ASSERT_TRUE(web.load(dir / "second.py"));
    ASSERT_TRUE(qmtest::run_until([&] { return coloured_spans() != "0"; }));
    EXPECT_EQ(web.browser.location(), dir / "second.py");
    EXPECT_EQ(shown_code() + "\n", second);
    EXPECT_EQ(web.of("Finished").size(), shown + 1) << "the first file's page never came back";
    // Loaded a second time and coloured again, the first file is still whole.
    ASSERT_TRUE(web.load(dir / "first.js"));
    ASSERT_TRUE(qmtest::run_until([&] { return coloured_spans() != "0"; }));
    EXPECT_EQ(shown_code() + "\n", first);
}

}  // namespace
