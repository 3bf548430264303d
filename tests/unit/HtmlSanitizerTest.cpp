// The cleaning of a note's raw HTML: what a rendered note keeps stays, everything that runs,
// loads, styles, submits or steers goes, and broken markup neither crashes nor lets a tag by.
#include "previews/HtmlSanitizer.h"
#include "previews/PreviewPage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

struct Case {
    // Turned into the test's name by case_name(), so two names in one table must still differ once
    // spaces have become underscores: googletest refuses duplicates.
    const char* name;
    const char* html;
    // Compared byte for byte, quote style included. An empty string means that nothing of the
    // input may be left.
    const char* cleaned;
};

// Kept markup is written anew rather than copied, so the expected text shows the cleaner's own
// spelling: lower-case tag names, values in double quotes (`colspan=2` gives `colspan="2"`),
// `<br/>` as `<br>`, and bare attributes such as `open` left bare. The `&amp;` in the link must
// not become `&amp;amp;`. In text only `<` is escaped, so `5<6` gives `5&lt;6` while `>` and `&&`
// stay.
const Case kKept[] = {
    {"details", "<details open><summary>続き</summary>本文</details>",
     "<details open><summary>続き</summary>本文</details>"},
    {"inline", "<kbd>Ctrl</kbd>+<kbd>C</kbd> x<sup>2</sup> H<sub>2</sub>O <s>古い</s>",
     "<kbd>Ctrl</kbd>+<kbd>C</kbd> x<sup>2</sup> H<sub>2</sub>O <s>古い</s>"},
    {"table",
     "<table><tr><th colspan=2 align=left>A</th></tr><tr><td rowspan='3'>1</td></tr>"
     "</table>",
     "<table><tr><th colspan=\"2\" align=\"left\">A</th></tr><tr><td rowspan=\"3\">1</td></tr>"
     "</table>"},
    {"picture", "<img src=\"pic.png\" alt=\"図\" width=\"120\" height=50%>",
     "<img src=\"pic.png\" alt=\"図\" width=\"120\" height=\"50%\">"},
    {"data picture", "<img src='data:image/png;base64,iVBO'>",
     "<img src=\"data:image/png;base64,iVBO\">"},
    {"links",
     "<a href=\"https://example.com/?a=1&amp;b=2\">w</a><a href=other.md>n</a>"
     "<a href='mailto:x@example.com'>m</a>",
     "<a href=\"https://example.com/?a=1&amp;b=2\">w</a><a href=\"other.md\">n</a>"
     "<a href=\"mailto:x@example.com\">m</a>"},
    {"centred", "<div align=\"center\"><span title=\"t\" lang=ja>x</span></div><br/><hr>",
     "<div align=\"center\"><span title=\"t\" lang=\"ja\">x</span></div><br><hr>"},
    {"task box",
     "<li class=\"task-list-item\"><input type=\"checkbox\" "
     "class=\"task-list-item-checkbox\" disabled checked>",
     "<li class=\"task-list-item\"><input type=\"checkbox\" class=\"task-list-item-checkbox\" "
     "disabled checked>"},
    {"text", "a < b && c > d, 5<6", "a &lt; b && c > d, 5&lt;6"},
    {"upper case", "<DETAILS><SUMMARY>S</SUMMARY></DETAILS>",
     "<details><summary>S</summary></details>"},
};

// Things go in three ways: a tag with its content (script, style, iframe, svg), a tag whose text
// stays (button, object), or just an attribute, which leaves a bare `<a>` or `<img>`. In the
// hidden address `&#x53;` is decoded to S but `&colon;` is not; its `&` is written back as
// `&amp;`, so the result has no colon to end a scheme and is kept. The other two decode to
// `javascript:` once the tab is ignored, and lose their href.
const Case kDropped[] = {
    {"script", "a<script>document.title='x'</script>b", "ab"},
    {"script in any case", "<ScRiPt src=x.js></sCrIpT>ok", "ok"},
    {"style", "<style>.bar{position:fixed}</style>ok", "ok"},
    {"refresh", "<meta http-equiv=refresh content='0; url=file:///etc/passwd'>ok", "ok"},
    {"base", "<base href='http://127.0.0.1/'>ok", "ok"},
    {"link", "<link rel=stylesheet href='http://127.0.0.1/s.css'>ok", "ok"},
    {"form",
     "<form action='http://127.0.0.1/f'><input name=a value=b><button>送信</button>"
     "<select><option>1</select></form>",
     "送信"},
    {"frames",
     "<iframe src='http://127.0.0.1/'>fallback</iframe><object data=x>o</object>"
     "<embed src=x>",
     "o"},
    {"event", "<img src=x onerror=\"document.title='x'\" onload=alert(1)>", "<img src=\"x\">"},
    {"style attribute", "<div style='position:fixed;top:0' class=bar id=b>x</div>", "<div>x</div>"},
    {"script address", "<a href='javascript:alert(1)'>x</a>", "<a>x</a>"},
    {"hidden script address",
     "<a href=' JaVa&#x53;cript&colon;x'>1</a>"
     "<a href='java\tscript:x'>2</a><a href='&#106;avascript:x'>3</a>",
     "<a href=\" JaVaScript&amp;colon;x\">1</a><a>2</a><a>3</a>"},
    {"other addresses",
     "<a href='vbscript:x'>v</a><a href='data:text/html,x'>d</a>"
     "<img src='data:image/svg+xml,x'><a href='quillmere-text:///etc/x'>q</a>",
     "<a>v</a><a>d</a><img><a>q</a>"},
    {"svg", "<svg onload=alert(1)><text>t</text></svg>ok", "ok"},
    {"comment", "a<!-- <script>x</script> -->b<!doctype html><?xml x?>c", "abc"},
    {"non-checkbox input", "<input type=text value=x><input>", ""},
    {"article end", "</article></body><body onload=x>ok", "ok"},
    {"odd values", "<img width=100px height=-1 src=\"a.png\">", "<img src=\"a.png\">"},
};

// Input that ends inside a tag, quote, comment or script loses everything from that opening on. Of
// two equal attributes the first counts. The numbers 0, 0x110000 and 0xD800 name no usable
// character, so each gives U+FFFD, the bytes EF BF BD; `&lt` without its semicolon is no
// reference, and its `&` is escaped.
const Case kBroken[] = {
    {"unfinished tag", "ok<img src=x onerror=alert(1)", "ok"},
    {"unfinished quote", "ok<a href=\"x>y</a>z", "ok"},
    {"unfinished comment", "ok<!-- <script>", "ok"},
    {"unfinished script", "ok<script>alert(1)", "ok"},
    {"lone brackets", "<", "&lt;"},
    {"lone end", "</", ""},
    {"empty end", "a</>b", "ab"},
    {"bogus end", "a</ x>b", "ab"},
    {"attribute named =", "<a =x href=y>z</a>", "<a href=\"y\">z</a>"},
    {"twice", "<a href=ok.md href=javascript:x>z</a>", "<a href=\"ok.md\">z</a>"},
    {"quote in a value", "<img alt='\"><script>x</script>' src=a.png>",
     "<img alt=\"&quot;&gt;&lt;script&gt;x&lt;/script&gt;\" src=\"a.png\">"},
    {"references", "<img alt=\"&#0;&#x110000;&#xD800;&lt&quot;\">",
     "<img alt=\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD&amp;lt&quot;\">"},
};

class HtmlSanitizerCases : public ::testing::TestWithParam<Case> {};

TEST_P(HtmlSanitizerCases, CleansAsExpected) {
    EXPECT_EQ(qm::sanitize_html(GetParam().html), GetParam().cleaned) << GetParam().html;
}

// googletest accepts only letters, digits and underscores in a parameter's name, so "script in any
// case" is registered as script_in_any_case. Keep the names in ASCII, which std::isalnum needs
// when given a plain char.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(*c) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kept, HtmlSanitizerCases, ::testing::ValuesIn(kKept), case_name);
INSTANTIATE_TEST_SUITE_P(Dropped, HtmlSanitizerCases, ::testing::ValuesIn(kDropped), case_name);
INSTANTIATE_TEST_SUITE_P(Broken, HtmlSanitizerCases, ::testing::ValuesIn(kBroken), case_name);

// Cleaning what was cleaned changes nothing: the output holds only tags the cleaner wrote.
TEST(HtmlSanitizer, ItsOutputIsAFixedPoint) {
    // A generic lambda, since the three arrays differ in length and therefore in type; taking them
    // by reference keeps the length for the loop.
    auto check = [](const auto& cases) {
        for (const Case& c : cases) {
            // A second pass would change the text if dropping one piece had joined its neighbours
            // into a new tag, or if an escape were escaped again, as `&lt;` into `&amp;lt;`.
            const std::string once = qm::sanitize_html(c.html);
            EXPECT_EQ(qm::sanitize_html(once), once) << c.name;
        }
    };
    check(kKept);
    check(kDropped);
    check(kBroken);
}

// A script whose end tag is only nearly one, over and over, leaves no script tag behind.
TEST(HtmlSanitizer, RepeatedNearMissesLeaveNoTag) {
    std::string html;
    // `</scripty>` has a letter too many, and `</scrip` runs straight into the next round's
    // `<script>`, so the first script never ends and takes all the rest with it. At 43 bytes a
    // round this is 860,000 bytes, enough for a search that starts over at each near miss to be
    // felt.
    for (int i = 0; i < 20000; ++i) html += "<script>x</scripty><SCRIPT a='<b>'>y</scrip";
    EXPECT_EQ(qm::sanitize_html(html), "");
}

// The note's raw HTML goes through the cleaner; the Markdown around it keeps its own markup.
TEST(PreviewPage, MarkdownsRawHtmlIsCleaned) {
    qm::FileHead head;
    head.path = "/d/note.md";
    // The blank line after the summary ends the raw HTML block, so the table inside the details is
    // parsed as Markdown. Raw and generated markup are thus mixed in one element.
    head.text =
        "<meta http-equiv=refresh content=\"0; url=file:///etc/passwd\">\n"
        "<base href=\"http://127.0.0.1/\">\n"
        "<style>.bar{position:fixed}</style>\n\n"
        "<div class=\"bar\" style=\"position:fixed\">すべて表示 "
        "<a href=\"javascript:x\">x</a></div>\n\n"
        "<details><summary>続き</summary>\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"
        "</details>\n\n`<script>` in code, <kbd>K</kbd>\n";
    head.encoding = "UTF-8";
    head.shown_bytes = head.file_size = 10;
    const std::string page = qm::markdown_page(head);
    // The search starts at the article because the page around it may have a head and styles of
    // its own. Without an `<article>` substr() throws, which fails the test as well.
    const std::string body = page.substr(page.find("<article>"));
    for (const char* gone : {"<meta", "<base", "<style", "position", "class=\"bar\"", "javascript"})
        EXPECT_EQ(body.find(gone), std::string::npos) << gone << " in " << body;
    // The table cells show that Markdown inside raw HTML is still rendered, and the code span that
    // its `<script>` is escaped once, neither dropped as a tag nor escaped twice.
    for (const char* kept : {"<details><summary>続き</summary>", "<th>a</th>", "<td>2</td>",
                             "<code>&lt;script&gt;</code>", "<kbd>K</kbd>", "すべて表示"})
        EXPECT_NE(body.find(kept), std::string::npos) << kept << " not in " << body;
}

}  // namespace
