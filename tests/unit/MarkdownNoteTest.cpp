// A note as people write it: GitHub's anchor ids, front matter, footnotes, and the fenced code
// found for colouring.
#include "previews/PreviewPage.h"
#include "previews/markdown/Footnotes.h"
#include "previews/markdown/FrontMatter.h"
#include "previews/markdown/HeadingAnchors.h"
#include "previews/markdown/MarkdownNote.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Letters are lowered, punctuation and symbols dropped, and each ASCII space becomes one "-"
// without merging. That is why the dropped emoji between two spaces leaves "--", and why leading
// spaces stay as hyphens.
TEST(HeadingAnchors, SlugsFollowGitHub) {
    const struct {
        const char* heading;
        const char* slug;
    } cases[] = {
        {"Hello World", "hello-world"},
        {"FAQ", "faq"},
        {"API (v2.0)!", "api-v20"},
        {"C++ の使い方", "c-の使い方"},
        {"はじめに、概要。", "はじめに概要"},
        {"「引用」と・中黒", "引用と中黒"},
        {"全角　スペース", "全角スペース"},  // only the ASCII space becomes "-"
        {"ＡＢＣ１２３", "ａｂｃ１２３"},    // full-width letters lowered, digits kept
        {"snake_case and-dash", "snake_case-and-dash"},
        {"  spaced  out ", "--spaced--out-"},
        {"Ünïcödé Straße", "ünïcödé-straße"},
        {"絵文字 🎉 つき", "絵文字--つき"},
        {"カタカナー長音", "カタカナー長音"},
        {"1. Step", "1-step"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(qm::heading_slug(c.heading), c.slug) << c.heading;
}

TEST(HeadingAnchors, RepeatedHeadingsAreNumberedAsGitHubNumbersThem) {
    qm::HeadingAnchors anchors;
    std::vector<std::string> ids;
    // The order matters, as next() remembers the ids it has given. "Notes" gives notes, then
    // notes-1; the heading "Notes-1" finds that one taken and becomes notes-1-1; the fourth goes
    // on with notes-2. An empty heading stays empty.
    for (const char* heading : {"Notes", "Notes", "Notes-1", "Notes", "使い方", "使い方", ""})
        ids.push_back(anchors.next(heading));
    EXPECT_EQ(ids, (std::vector<std::string>{"notes", "notes-1", "notes-1-1", "notes-2", "使い方",
                                             "使い方-1", ""}));
}

TEST(FrontMatter, YamlFieldsBecomeKeysAndValues) {
    const std::string note =
        "---\n"
        "title: \"メモ: 会議\"\n"
        "date: 2024-05-01\n"
        "tags: [会議, 'a, b', c]\n"
        "authors:\n"
        "  - 山田\n"
        "  - 佐藤\n"
        "meta:\n"
        "  draft: true\n"
        "  rank: 2 # comment\n"
        "summary: |\n"
        "  一行目\n"
        "  二行目\n"
        "# a comment\n"
        "empty:\n"
        "---\n"
        "# 本文\n";
    // Values are flattened to text for display: list items are joined with ", ", and a nested
    // mapping becomes "key: value" pairs in one field. The block after `|` keeps its inner line
    // break but not its last one, comments vanish, and a key without a value stays as an empty
    // field.
    const auto matter = qm::read_front_matter(note);
    ASSERT_TRUE(matter);
    EXPECT_EQ(matter->fields, (Fields{{"title", "メモ: 会議"},
                                      {"date", "2024-05-01"},
                                      {"tags", "会議, a, b, c"},
                                      {"authors", "山田, 佐藤"},
                                      {"meta", "draft: true, rank: 2"},
                                      {"summary", "一行目\n二行目"},
                                      {"empty", ""}}));
    // The body begins right after the closing line, so the fences and fields are not rendered a
    // second time as Markdown.
    EXPECT_EQ(note.substr(matter->body_start), "# 本文\n");
}

TEST(FrontMatter, TomlFieldsBecomeKeysAndValues) {
    // Starts with a byte order mark and uses CRLF throughout; neither may hide the opening `+++`
    // or leave a \r in a value.
    const std::string note =
        "\xEF\xBB\xBF+++\r\n"
        "title = 'ノート'\r\n"
        "draft = false # not yet\r\n"
        "tags = [\"a\", \"b\"]\r\n"
        "list = [\r\n  1,\r\n  2,\r\n]\r\n"
        "text = \"\"\"\r\n二行の\r\n文章\"\"\"\r\n"
        "[author]\r\n"
        "name = \"山田 \\\"太郎\\\"\"\r\n"
        "+++\r\n"
        "本文\r\n";
    const auto matter = qm::read_front_matter(note);
    ASSERT_TRUE(matter);
    // Keys below a table header take its name in front, as in author.name. The newline right after
    // the opening quotes of the long string is dropped, as TOML has it.
    EXPECT_EQ(matter->fields, (Fields{{"title", "ノート"},
                                      {"draft", "false"},
                                      {"tags", "a, b"},
                                      {"list", "1, 2"},
                                      {"text", "二行の\n文章"},
                                      {"author.name", "山田 \"太郎\""}}));
    // body_start is an offset into the note as given, byte order mark and CRLFs included, so it
    // can be used on the original text.
    EXPECT_EQ(note.substr(matter->body_start), "本文\r\n");
}

TEST(FrontMatter, ANoteThatOnlyLooksLikeOneHasNone) {
    for (const char* note : {
             "# 見出し\n---\ntitle: x\n---\n",  // not at the very start
             "---\ntitle: x\n",                 // never closed
             "---\n---\n本文\n",                // two rules
             "---\n見出し\n---\n",              // a setext heading under a rule, no fields
             "--- \n# not yaml\n---\n",         // only a comment
             " ---\ntitle: x\n---\n",           // indented
             "+++\ntitle: x\n---\n",            // closed by the other kind
         }) {
        // A wrong yes would take visible text out of the note, so anything short of a proper block
        // with a field in it is left to the Markdown renderer.
        EXPECT_FALSE(qm::read_front_matter(note)) << note;
    }
}

TEST(Footnotes, DefinitionsAreTakenOutWithTheirContinuations) {
    std::vector<qm::Footnote> notes;
    const std::string kept = qm::take_footnotes(
        "本文[^1]と[^note]。\n\n"
        "[^1]: 最初の注。\n"
        "続きの行。\n"
        "\n"
        "    次の段落。\n"
        "\n"
        "[^note]: 二つ目。\n"
        "続き。\n"
        "```\n"
        "[^code]: コードの中\n"
        "```\n",
        notes);
    // What is returned is the Markdown still to be rendered. The definition inside the fence
    // stays, because it is code and not a note.
    EXPECT_EQ(kept,
              "本文[^1]と[^note]。\n\n"
              "```\n[^code]: コードの中\n```\n");  // a fence ends the definition
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].label, "1");
    // The indentation of the second paragraph is removed so that it renders as a paragraph and not
    // as indented code; the space after the colon stays. The line directly below the definition
    // belongs to it without any indentation.
    EXPECT_EQ(notes[0].markdown, " 最初の注。\n続きの行。\n\n次の段落。\n");
    EXPECT_EQ(notes[1].label, "note");
    EXPECT_EQ(notes[1].markdown, " 二つ目。\n続き。\n");
}

TEST(Footnotes, ReferencesAreNumberedByFirstUseAndLinkBothWays) {
    // The numbers follow the text, not the definitions: `[^b]` is used first and gets 1, `[^a]`
    // gets 2 although it is defined first.
    const qm::MarkdownNote note = qm::render_markdown(
        "B[^b], A[^a], B again[^B], none[^x], `code[^a]`\n\n"
        "[^a]: Note *A*\n"
        "[^b]: Note B\n"
        "[^unused]: never referred to\n");
    const std::string& html = note.html;
    EXPECT_NE(html.find("B<sup class=\"fn\"><a href=\"#fn-1\" id=\"fnref-1\">1</a></sup>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("A<sup class=\"fn\"><a href=\"#fn-2\" id=\"fnref-2\">2</a></sup>"),
              std::string::npos);
    // The second reference to note 1 keeps the number but needs an id of its own, fnref-1-2, since
    // ids must be unique in a page.
    EXPECT_NE(html.find("again<sup class=\"fn\"><a href=\"#fn-1\" id=\"fnref-1-2\">1</a></sup>"),
              std::string::npos)
        << "labels match without regard to case";
    EXPECT_NE(html.find("none[^x]"), std::string::npos) << "a label with no note stays as written";
    EXPECT_NE(html.find("<code>code[^a]</code>"), std::string::npos) << "code stays code";
    EXPECT_NE(html.find("<li id=\"fn-1\"><p>Note B <a href=\"#fnref-1\""), std::string::npos);
    EXPECT_NE(html.find("<li id=\"fn-2\"><p>Note <em>A</em> <a href=\"#fnref-2\""),
              std::string::npos);
    // A note without a reference would have no number and nothing to link back to, so it is left
    // out.
    EXPECT_EQ(html.find("never referred"), std::string::npos);
}

TEST(Footnotes, ANoteIsCleanedAsTheRestOfTheNote) {
    // The definition carries raw HTML and, in its indented second paragraph, a Markdown link with
    // a script address, so both ways into a footnote are tried.
    const qm::MarkdownNote note = qm::render_markdown(
        "text[^1] [^\"&'*]\n\n[^1]: <script>alert(1)</script><img src=x onerror=alert(1)>\n\n"
        "    [link](javascript:alert(1))\n[^\"&'*]: x\n");
    EXPECT_EQ(note.html.find("<script"), std::string::npos) << note.html;
    EXPECT_EQ(note.html.find("onerror"), std::string::npos);
    EXPECT_EQ(note.html.find("href=\"javascript"), std::string::npos);
    EXPECT_NE(note.html.find(">link</a>"), std::string::npos);
    // The anchor is made from the number and not from the label, so quotes or an ampersand in a
    // label never reach an attribute.
    EXPECT_NE(note.html.find("href=\"#fn-2\""), std::string::npos) << "a label in any characters";
}

TEST(MarkdownNote, HeadingsGetIdsAndFormTheOutline) {
    const qm::MarkdownNote note = qm::render_markdown(
        "# はじめに\n\n## Install `quillmere`\n\n## FAQ\n\n### Q & A\n\n## FAQ\n\n"
        "<h2 align=\"center\">Raw</h2>\n\n#### 深い\n\n```md\n# not a heading\n```\n");
    // The heading tags in raw HTML get ids as well, added after their own attributes, and share
    // the numbering with the Markdown ones. The second FAQ therefore becomes faq-1.
    EXPECT_NE(note.html.find("<h1 id=\"はじめに\">はじめに</h1>"), std::string::npos) << note.html;
    EXPECT_NE(note.html.find("<h2 id=\"install-quillmere\">Install <code>quillmere</code></h2>"),
              std::string::npos);
    EXPECT_NE(note.html.find("<h3 id=\"q--a\">Q &amp; A</h3>"), std::string::npos);
    EXPECT_NE(note.html.find("<h2 id=\"faq-1\">FAQ</h2>"), std::string::npos);
    EXPECT_NE(note.html.find("<h2 align=\"center\" id=\"raw\">Raw</h2>"), std::string::npos);
    // Seven: six Markdown headings and the raw one. The `#` line inside the fence is code and must
    // not be counted.
    ASSERT_EQ(note.outline.size(), 7u);
    // Inline tags are taken out of the text while its escapes stay, so it can be put inside a link
    // as it is.
    EXPECT_EQ(note.outline[1].text_html, "Install quillmere");
    EXPECT_EQ(note.outline[3].text_html, "Q &amp; A");
    EXPECT_EQ(note.outline[3].level, 3);

    const std::string outline = qm::outline_html(note.outline);
    EXPECT_NE(outline.find("<h2>目次</h2>"), std::string::npos);
    EXPECT_NE(outline.find("<a href=\"#q--a\">Q &amp; A</a>"), std::string::npos);
    EXPECT_EQ(outline.find("深い"), std::string::npos) << "down to the third level only";
    // The first three entries alone give no outline at all, so callers have to expect an empty
    // string.
    EXPECT_EQ(qm::outline_html({note.outline.begin(), note.outline.begin() + 3}), "")
        << "a short note has none";

    const std::string nested = qm::render_markdown("<h1>外<h2>内</h2></h1>\n").html;
    // With one heading inside another, the inner one gets the id and the outer stays without.
    EXPECT_NE(nested.find("<h1>外<h2 id=\"内\">内</h2>"), std::string::npos) << nested;
}

TEST(MarkdownNote, FencedCodeIsFoundForColouringWithinItsBounds) {
    // One byte over the limit for a line, which is enough to leave the `py` block uncoloured.
    const std::string longLine(qm::kFencedCodeLineBytes + 1, 'x');
    const qm::MarkdownNote note = qm::render_markdown(
        "```js\nif (a < b && c) {}\n```\n\n"
        "```\nno language\n```\n\n"
        "    indented\n\n"
        "```c++ {.numbers}\nint x;\n```\n\n"
        "```py\n" +
        longLine +
        "\n```\n\n"
        "<pre><code class=\"language-js\">raw <b>html</b></code></pre>\n");
    // Only the js and c++ blocks qualify. The others have no language, are indented, hold the long
    // line, or come from raw HTML, whose code may contain tags.
    ASSERT_EQ(note.code.size(), 2u);
    EXPECT_EQ(note.code[0].language, "js");
    EXPECT_EQ(note.code[0].text, "if (a < b && c) {}\n");
    // The text is the source for the highlighter, while begin and end bound its escaped form in
    // the HTML. The two differ in length, so the text's size must not be used to find the end.
    EXPECT_EQ(note.html.substr(note.code[0].begin, note.code[0].end - note.code[0].begin),
              "if (a &lt; b &amp;&amp; c) {}\n");
    EXPECT_EQ(note.code[1].language, "c++");
    EXPECT_EQ(note.code[1].text, "int x;\n");

    const std::string block = "```sh\n" + std::string(1000, 'a') + "\n```\n\n";
    std::string many;
    // Each block adds 1001 bytes of code with its newline, 200,200 in all, which has to exceed
    // kFencedCodeBytes for the bound to be reached.
    for (std::size_t i = 0; i < 200; ++i) many += block;
    std::size_t coloured = 0;
    for (const auto& code : qm::render_markdown(many).code) coloured += code.text.size();
    EXPECT_LE(coloured, qm::kFencedCodeBytes);
    // Blocks are taken whole or not at all, so the total may stop short of the limit, but by less
    // than about one block. This catches a bound that gives up too early.
    EXPECT_GT(coloured, qm::kFencedCodeBytes - 1002);
}

TEST(MarkdownNote, ThePageHoldsFrontMatterOutlineAndCodeInPlace) {
    qm::FileHead head;
    head.path = "/tmp/note.md";
    // Four headings, because three would give no outline; with the front matter there are then two
    // parts standing before the code in the page.
    head.text = "---\ntitle: 会議 <メモ>\n---\n# A\n## B\n## C\n## D\n\n```sh\necho 1\n```\n";
    head.shown_bytes = head.file_size = head.text.size();
    const qm::MarkdownPage made = qm::markdown_note_page(head);
    EXPECT_NE(made.page.find("<tr><th>title</th><td>会議 &lt;メモ&gt;</td></tr>"),
              std::string::npos);
    EXPECT_NE(made.page.find("<nav class=\"outline\">"), std::string::npos);
    ASSERT_EQ(made.code.size(), 1u);
    // The positions must now count from the start of the page, not of the note's own HTML. If they
    // were not moved by all that was put in front, this would cut out other text.
    EXPECT_EQ(made.page.substr(made.code[0].begin, made.code[0].end - made.code[0].begin),
              "echo 1\n");
}

}  // namespace
