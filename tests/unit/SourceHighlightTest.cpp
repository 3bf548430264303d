// The colouring of code: what each line shows, the cap on a line's coloured part, and the
// colouring done a slice at a time giving the same lines as done at once.
#include "previews/PageHtml.h"
#include "previews/render/SourceHighlight.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

namespace {

// The text a line of HTML shows, its tags dropped and its entities read back.
std::string shown_text(const std::string& html) {
    std::string text;
    for (std::size_t at = 0; at < html.size();) {
        if (html[at] == '<') {
            at = html.find('>', at) + 1;
        } else if (html[at] == '&') {
            const std::size_t end = html.find(';', at);
            const std::string entity = html.substr(at, end - at + 1);
            text += entity == "&lt;"    ? "<"
                    : entity == "&gt;"  ? ">"
                    : entity == "&amp;" ? "&"
                    : entity == "&#39;" ? "'"
                                        : "\"";
            at = end + 1;
        } else {
            text += html[at++];
        }
    }
    return text;
}

std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
}

class SourceHighlight : public ::testing::Test {
protected:
    // A critical message from GtkSourceView or GTK fails the test where it is raised.
    // GTK's types are made even where there is no display to open.
    static void SetUpTestSuite() { gtk_init_check(nullptr, nullptr); }
    void SetUp() override {
        g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL));
    }
};

TEST_F(SourceHighlight, EachLineKeepsItsTextAndIsColoured) {
    const struct {
        const char* file;
        std::string text;
        std::size_t lines;
    } cases[] = {
        {"main.c", "int main(void) { return 0; } /* 終わり */\n#include <x.h>\n", 2},
        {"tool.py", "def f():\n    return 'a & b'\n\n", 3},
        {"no-end.js", "var a = \"x\";", 1},
        {"nul.js", std::string("var a = 1;\0 var b = 2;\n", 23), 1},
        {"crlf.js", "var a = 1;\r\nvar b = 'c';\r\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto lines = qm::highlighted_lines(c.text, c.file, {});
        ASSERT_EQ(lines.size(), c.lines);
        std::string back;
        for (const std::string& line : lines) back += shown_text(line) + "\n";
        EXPECT_EQ(back.substr(0, c.text.size()), c.text);
        EXPECT_NE(lines[0].find("<span style=\"color:"), std::string::npos) << lines[0];
    }
    EXPECT_EQ(qm::highlighted_lines("a <b>\n", "notes.unknown-kind", {}),
              std::vector<std::string>{"a &lt;b&gt;"})
        << "without a language only escaped";
}

TEST_F(SourceHighlight, ALineIsColouredUpToTheCapAndPlainPastIt) {
    for (const std::size_t length : {std::size_t{10'000}, std::size_t{5'000'000}}) {
        SCOPED_TRACE(length);
        const std::string line = repeated("var a=\"s\";f(1);if(a){b=2}", length);
        const auto lines = qm::highlighted_lines(line + "\nvar next = 1;\n", "min.js", {});
        ASSERT_EQ(lines.size(), 2u);
        const std::string& html = lines[0];
        EXPECT_EQ(shown_text(html), line);
        const std::size_t lastSpan = html.rfind("</span>");
        ASSERT_NE(lastSpan, std::string::npos) << "the head of the line is coloured";
        EXPECT_LE(shown_text(html.substr(0, lastSpan)).size(), qm::kColouredLineChars);
        EXPECT_GE(shown_text(html.substr(0, lastSpan)).size(), qm::kColouredLineChars / 2);
        EXPECT_EQ(html.find('<', lastSpan + 1), std::string::npos) << "plain past the cap";
        EXPECT_NE(lines[1].find("<span"), std::string::npos) << "the next line is coloured again";
    }
}

TEST_F(SourceHighlight, ColouringInSlicesGivesWhatColouringAtOnceGives) {
    const std::string text = repeated("function f(a) { return a + \"x\"; } // note\n", 64 * 1024);
    qm::CodeColouring colouring(text, "lib.js", {});
    int slices = 0;
    // A deadline already passed still does a chunk each time, so the slices end.
    while (!colouring.advance(0)) ++slices;
    EXPECT_GT(slices, 4);
    EXPECT_TRUE(colouring.done());
    EXPECT_EQ(colouring.take_lines(), qm::highlighted_lines(text, "lib.js", {}));
}

}  // namespace
