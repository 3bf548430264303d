// The page of an EPUB book: its contents and first chapter, cleaned, with the book's own
// pictures inlined and nothing from outside it; and a book made to cost much read within caps.
#include "previews/documents/BookPage.h"

#include "support/OfficeFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

using qmtest::TempDir;
using qmtest::write_epub;
using qmtest::write_file;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(BookPage, ShowsTheContentsAndTheFirstChapterWithTheBooksPictures) {
    TempDir dir;
    // A real picture outside the book, so that its absence from the page does not come merely from
    // there being no such file.
    write_file(dir / "outside.png", qmtest::png_picture());
    std::string story;
    // Thirty repeats of eight characters, 240 in all, make this chapter long enough to be shown
    // alone; a very short one would bring the next chapter along, as the cover test below shows.
    for (int i = 0; i < 30; ++i) story += "吾輩は猫である。";
    // The title is passed already escaped as XML, and the page has to show it escaped again, or
    // its brackets would turn into a tag.
    write_epub(
        dir / "猫.epub", "猫の&lt;物語&gt;",
        {"<h1>第一章</h1><p>" + story +
             "</p><img src=\"../images/cat.png\" alt=\"猫\"/>"
             "<img src=\"../../../outside.png\"/><img src=\"file:///etc/hosts\"/>"
             "<script>document.title='x'</script><p onclick=\"alert(1)\">名前はまだ無い。</p>"
             "<a href=\"c2.xhtml\">次へ</a><a href=\"https://example.org/\">作者</a>"
             "<svg><image href=\"../images/cat.png\"/></svg>",
         "<p>第二章の本文</p>"},
        {{"images/cat.png", qmtest::png_picture()}});
    const std::string page = qm::book_page(dir / "猫.epub");
    EXPECT_TRUE(contains(page, "<h1 class=\"book\">猫の&lt;物語&gt;</h1>")) << page;
    EXPECT_TRUE(contains(page, "<li>第1章</li>")) << page;
    EXPECT_TRUE(contains(page, "<li>第2章</li>"));
    EXPECT_TRUE(contains(page, "吾輩は猫である。"));
    EXPECT_TRUE(contains(page, "名前はまだ無い。"));
    // The picture, twice: as an <img> and as the SVG cover's.
    const std::string inlined = "src=\"data:image/png;base64,";
    const std::size_t first = page.find(inlined);
    // This must stop the test: with nothing found, first + 1 would wrap round to 0 and the next
    // search would start from the beginning.
    ASSERT_NE(first, std::string::npos) << page;
    EXPECT_NE(page.find(inlined, first + 1), std::string::npos) << page;
    // One loop checks both ways: the last string, the page's content policy, is expected to be
    // there and the others to be missing. The link to c2.xhtml goes although that chapter is in
    // the book, while the web link checked below is kept.
    for (const char* absent : {"outside.png", "/etc/hosts", "<script", "onclick", "c2.xhtml",
                               "default-src 'none'; img-src data:; style-src 'unsafe-inline'"})
        EXPECT_EQ(contains(page, absent), std::string(absent).starts_with("default-src")) << absent;
    EXPECT_TRUE(contains(page, "href=\"https://example.org/\""));
    // A chapter with text to read is the one shown.
    EXPECT_FALSE(contains(page, "第二章の本文"));
}

TEST(BookPage, ACoverOnlyFirstChapterIsFollowedByTheNext) {
    TempDir dir;
    // The first chapter holds two characters, too little to read, so both chapters are expected on
    // the page.
    write_epub(dir / "b.epub", "本", {"<p>表紙</p>", "<p>本文はここから</p>"});
    const std::string page = qm::book_page(dir / "b.epub");
    EXPECT_TRUE(contains(page, "表紙"));
    EXPECT_TRUE(contains(page, "本文はここから"));
}

TEST(BookPage, AnEntryPastItsCapIsLeftUnreadAndTheRestShown) {
    TempDir dir;
    // Compressed to a few kilobytes each, but past the caps once read.
    const std::string huge(qm::kBookTextBytes + 1, ' ');
    // The data still begins as a real PNG and passes the cap by exactly the length of that small
    // picture, so its size is what keeps it out, not its type.
    const std::string hugePicture =
        qmtest::png_picture() + std::string(qm::kBookPictureBytes, '\0');
    // The short first chapter would normally bring in the second, as after a cover. The second
    // chapter's words come after padding that alone is one byte past the text cap, so they can
    // appear only if the cap is ignored.
    write_epub(dir / "bomb.epub", "爆弾",
               {"<p>最初の章</p><img src=\"../big.png\"/>", huge + "<p>読まれない</p>"},
               {{"big.png", hugePicture}});
    const std::string page = qm::book_page(dir / "bomb.epub");
    EXPECT_TRUE(contains(page, "最初の章"));
    EXPECT_FALSE(contains(page, "読まれない"));
    EXPECT_FALSE(contains(page, "data:image")) << page.size();
}

// Four ways to fail end in the same exception type, so a caller needs one handler: a zip without a
// container, a file that is no zip, a container whose path climbs out of the book, and no file at
// all.
TEST(BookPage, WhatIsNoBookIsRefused) {
    TempDir dir;
    qmtest::write_zip(dir / "plain.epub", {{"a.txt", "no container"}});
    write_file(dir / "text.epub", "not a zip at all");
    qmtest::write_zip(dir / "climbs.epub",
                      {{"META-INF/container.xml",
                        "<container><rootfiles><rootfile full-path=\"../../etc/x.opf\"/>"
                        "</rootfiles></container>"}});
    for (const char* name : {"plain.epub", "text.epub", "climbs.epub", "missing.epub"})
        EXPECT_THROW(qm::book_page(dir / name), std::runtime_error) << name;
}

}  // namespace

namespace {

// A title in the contents is text: a picture or link in it would lead beside the book.
TEST(BookPage, TheContentsAreTextAlone) {
    TempDir dir;
    // Written entry by entry because the markup inside the contents title is the point of the
    // test. The spine names no toc, yet the contents are still expected to be found.
    qmtest::write_zip(
        dir / "t.epub",
        {{"META-INF/container.xml",
          "<container><rootfiles><rootfile full-path=\"content.opf\"/></rootfiles></container>"},
         {"content.opf",
          "<package><manifest><item id=\"n\" href=\"toc.ncx\" "
          "media-type=\"application/x-dtbncx+xml\"/><item id=\"c\" href=\"c.xhtml\"/></manifest>"
          "<spine><itemref idref=\"c\"/></spine></package>"},
         {"toc.ncx",
          "<ncx><navMap><navPoint><navLabel><text>章 &amp; <img src=\"p.png\"/>節</text>"
          "</navLabel></navPoint></navMap></ncx>"},
         {"c.xhtml", "<html><body><p>本文</p></body></html>"}});
    const std::string page = qm::book_page(dir / "t.epub");
    // The tag goes, the text on both sides of it stays, and the ampersand is escaped again on the
    // way out.
    EXPECT_TRUE(contains(page, "<li>章 &amp; 節</li>")) << page;
    EXPECT_FALSE(contains(page, "p.png"));
}

}  // namespace
