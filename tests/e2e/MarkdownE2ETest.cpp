// Markdown notes as people write them, on the real engine: the note's own links to its headings,
// going back to a note, its outline, coloured code, front matter and footnotes. The scripts are
// the test's, run beside the page, which runs none of its own.
#include "BrowserHarness.h"

#include <string>

using qmtest::BrowserHarness;
using qmtest::TempDir;
using qmtest::write_file;

namespace {

// Takes Markdown notes from a file on disk to the finished page: each test writes its notes into a
// temporary directory, loads one with show, and reads the result back through scripts. Answers
// come back as strings, so counts are compared as text or go through std::stoi.
// follow_heading_link returns once the page has a new target, so top_of and the scroll position
// are read after the move. The number of "Finished" records taken before an action tells a real
// load from a move inside the page.
class MarkdownE2E : public ::testing::Test {
protected:
    void show(const std::string& path) {
        ASSERT_TRUE(web.load(path));
        EXPECT_EQ(web.browser.location(), path);
    }
    std::string js(const std::string& script) { return web.evaluate(script); }
    // Follows the page's link to `href` (md4c writes it percent-encoded, the outline as it
    // stands), and waits until the page has moved to it.
    void follow_heading_link(const std::string& href, const std::string& id) {
        // Decoding the link's hash lets one spelling of href match both forms. The text goes into
        // a single-quoted script string, so it must hold no single quote. The closing 0 gives the
        // script a plain value, as click() returns none.
        js("Array.from(document.links).find(a => decodeURIComponent(a.hash) == '" + href +
           "').click(); 0");
        // Until some element is the target, the empty object stands in for null and the answer is
        // an empty string, so the wait goes on instead of the script failing.
        ASSERT_TRUE(qmtest::run_until([&] {
            return js("(document.querySelector(':target') || {}).id || ''") == id;
        })) << href;
    }
    // How far the element is from the top of the view, in pixels.
    int top_of(const std::string& selector) {
        // Rounded so that std::stoi reads a whole number; negative when the element's top is above
        // the view. The selector must match an element.
        return std::stoi(js("Math.round(document.querySelector('" + selector +
                            "').getBoundingClientRect().top)"));
    }
    TempDir dir;
    BrowserHarness web;
};

// The blank line after each sentence makes it a paragraph of its own, so count sets the height of
// the page.
std::string paragraphs(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "段落 " + std::to_string(i) + " です。\n\n";
    return text;
}

TEST_F(MarkdownE2E, TheNotesOwnLinksScrollToItsHeadingsAndTheAddressStaysTheFile) {
    // Long enough to be laid out in parts, the heading in one not yet drawn.
    write_file(dir / "note.md", "# ノート\n\n[よくある質問へ](#よくある質問faq)\n\n" +
                                    paragraphs(2000) + "## よくある質問（FAQ）\n\n答え\n\n" +
                                    paragraphs(2000));
    show(dir / "note.md");
    ASSERT_GT(std::stoi(js("document.querySelectorAll('section.part').length")), 10);
    // Counted before the click, so that the comparison at the end would notice a load the link
    // caused.
    const std::size_t finished = web.of("Finished").size();
    follow_heading_link("#よくある質問faq", "よくある質問faq");
    // The 2000 paragraphs above the heading put it far down; a small offset would mean that the
    // parts before it had not been given their height.
    EXPECT_GT(std::stoi(js("Math.round(window.scrollY)")), 10000);
    EXPECT_LE(std::abs(top_of("#よくある質問faq")), 2) << "the heading is at the top of the view";
    EXPECT_EQ(web.browser.location(), dir / "note.md");
    EXPECT_EQ(web.of("Finished").size(), finished) << "the page stays, nothing loads";
}

TEST_F(MarkdownE2E, GoingBackToANoteShowsItRendered) {
    write_file(dir / "other.md", "# 別のノート\n");
    write_file(dir / "note.md", "# ノート\n\n[下へ](#下)\n\n" + paragraphs(60) + "## 下\n\n" +
                                    paragraphs(60) + "[次へ](other.md)\n");
    show(dir / "note.md");
    follow_heading_link("#下", "下");
    // The second round starts from the page that going back brought up, so its link has to work as
    // well as that of the first load.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::size_t finished = web.of("Finished").size();
        js("document.querySelector('a[href=\"other.md\"]').click(); 0");
        ASSERT_TRUE(web.wait_for_documents(finished + 1));
        EXPECT_EQ(web.browser.location(), dir / "other.md");

        // Counted anew, since the load of other.md has already added to it; the wait below is for
        // one more.
        finished = web.of("Finished").size();
        web.browser.go_back();
        ASSERT_TRUE(web.wait_for_documents(finished + 1));
        EXPECT_EQ(web.of("Finished").back().text, dir / "note.md");
        EXPECT_EQ(web.browser.location(), dir / "note.md");
        EXPECT_EQ(js("document.body.className"), "markdown") << "rendered, not the raw text";
        EXPECT_EQ(js("document.querySelector('h2').id"), "下");
    }
}

TEST_F(MarkdownE2E, FencedCodeIsColouredForTheLanguageOnItsFence) {
    // Four blocks, indexed 0 to 3 below: two with known languages, one with an unknown name, one
    // with no name.
    write_file(dir / "code.md",
               "# コード\n\n```js\n// 挨拶\nconst greeting = \"こんにちは\";\n```\n\n"
               "```c++\n#include <vector>\nint main() { return 0; }\n```\n\n"
               "```no-such-language\nplain <text>\n```\n\n```\nno language\n```\n");
    show(dir / "code.md");
    const auto coloured = [&](int block) {
        return js("document.querySelectorAll('article pre code')[" + std::to_string(block) +
                  "].querySelectorAll('span[style*=\"color\"]').length");
    };
    EXPECT_NE(coloured(0), "0");
    EXPECT_NE(coloured(1), "0");
    EXPECT_EQ(coloured(2), "0");
    EXPECT_EQ(coloured(3), "0");
    // Colouring may only wrap the text in spans: the code must read as written, and the angle
    // brackets in the next two blocks must come out as text, not as tags.
    EXPECT_EQ(js("document.querySelectorAll('article pre code')[0].innerText"),
              "// 挨拶\nconst greeting = \"こんにちは\";\n");
    EXPECT_EQ(js("document.querySelectorAll('article pre code')[1].innerText"),
              "#include <vector>\nint main() { return 0; }\n");
    EXPECT_EQ(js("document.querySelectorAll('article pre code')[2].innerText"), "plain <text>\n");
}

TEST_F(MarkdownE2E, ANoteOfManyHeadingsHasAnOutlineOfLinks) {
    std::string note = "# 手引き\n\n";
    for (const char* heading : {"## 準備", "### インストール", "## 使い方", "## よくある質問"})
        note += std::string(heading) + "\n\n" + paragraphs(30);
    write_file(dir / "guide.md", note);
    write_file(dir / "short.md", "# 一つ\n\n## 二つ\n\n本文\n");
    show(dir / "guide.md");
    EXPECT_EQ(js("document.querySelector('nav.outline h2').innerText"), "目次");
    // getAttribute gives the link as written, where the href property would give a full address.
    // The title and the third-level heading are listed too, in the order of the note.
    EXPECT_EQ(js("Array.from(document.querySelectorAll('nav.outline a'), a => "
                 "a.getAttribute('href')).join(' ')"),
              "#手引き #準備 #インストール #使い方 #よくある質問");
    follow_heading_link("#使い方", "使い方");
    EXPECT_LE(std::abs(top_of("#使い方")), 2);

    show(dir / "short.md");
    EXPECT_EQ(js("document.querySelectorAll('nav.outline').length"), "0");
}

TEST_F(MarkdownE2E, FrontMatterIsATableAndFootnotesAreLinkedBothWays) {
    write_file(dir / "post.md",
               "---\ntitle: 会議のメモ\ntags: [会議, 議事録]\n---\n# 会議\n\n本文に注[^1]。\n\n" +
                   paragraphs(60) + "[^1]: 注の中身。\n");
    show(dir / "post.md");
    // innerText puts a tab between the cells of a row, and the script joins rows with a bar. The
    // list of tags loses its brackets.
    EXPECT_EQ(js("Array.from(document.querySelectorAll('table.front-matter tr'), r => "
                 "r.innerText).join('|')"),
              "title\t会議のメモ|tags\t会議, 議事録");
    // Read as ordinary Markdown, the opening --- would become a horizontal rule.
    EXPECT_EQ(js("document.querySelectorAll('hr').length"), "0") << "no rule made of it";
    EXPECT_EQ(js("document.querySelector('h1').innerText"), "会議");
    follow_heading_link("#fn-1", "fn-1");
    EXPECT_EQ(js("document.querySelector('#fn-1').innerText"), "注の中身。 ↩");
    follow_heading_link("#fnref-1", "fnref-1");
    EXPECT_EQ(web.browser.location(), dir / "post.md");
}

}  // namespace
