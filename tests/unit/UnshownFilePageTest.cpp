/*
 * Checks the HTML pages shown in place of content that cannot be displayed: one for a file or web
 * resource of an unsupported kind, one for a load that failed. Each test fills in a plain struct,
 * builds the page as a string and searches it for exact fragments, so the expected markup and
 * wording must change together with the page builders. Text from outside, such as names, addresses
 * and engine messages, has to appear escaped, and names in other encodings must still give valid
 * UTF-8. Size formatting is tested directly through shown_file_size.
 */
#include "previews/FailedLoadPage.h"
#include "previews/PageHtml.h"
#include "previews/UnshownFilePage.h"

#include "base/GHandles.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <limits>

namespace {

using qm::UnshownResource;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(unshown_file_page, NamesTheFileItsTypeSizeAndFolderEscaped) {
    UnshownResource file;
    // The last path component becomes the title and heading, and the rest goes in the folder row.
    // Between them the two parts hold all five characters that need escaping.
    file.location = "/tmp/R&D <old>/a<b>&\"c'.zip";
    file.mime_type = "application/zip";
    file.type_description = "Zip <archive> & \"more\"";
    // 1572864 is 1.5 × 1024 × 1024, hence 1.50 MB below.
    file.size = 1572864;
    std::string page = qm::unshown_file_page(file);

    EXPECT_TRUE(contains(page, "<title>a&lt;b&gt;&amp;&quot;c&#39;.zip</title>")) << page;
    EXPECT_TRUE(contains(page, "<h1>a&lt;b&gt;&amp;&quot;c&#39;.zip</h1>"));
    EXPECT_TRUE(contains(page,
                         "<th>種類</th><td>Zip &lt;archive&gt; &amp; &quot;more&quot; "
                         "<span class=\"mime\">(application/zip)</span></td>"));
    EXPECT_TRUE(contains(page, "<th>サイズ</th><td>1.50 MB (1,572,864 バイト)</td>"));
    EXPECT_TRUE(contains(page, "<th>場所</th><td>/tmp/R&amp;D &lt;old&gt;</td>"));
    EXPECT_TRUE(contains(page, "この種類のファイルはここには表示できません。"));
    // These are searched for in the whole page, so its own markup may not use a plain <b> tag
    // either.
    for (const char* raw : {"<b>", "R&D", "\"c'", "<archive>", "<old>"})
        EXPECT_FALSE(contains(page, raw)) << raw;
}

// An archive is shown by its entries; one that could not be read at all says it is damaged, as
// one damaged further on does.
TEST(unshown_file_page, AnArchiveIsShownByItsEntriesAndAnUnreadableOneAsDamaged) {
    UnshownResource file;
    file.location = "/tmp/notes.zip";
    file.archive = qm::ArchiveListing{};
    file.archive->unreadable = true;
    const std::string unreadable = qm::unshown_file_page(file);
    EXPECT_TRUE(contains(unreadable, "このアーカイブは壊れています。")) << unreadable;
    EXPECT_FALSE(contains(unreadable, "表示できません"));
    // Replaces the whole listing, so the unreadable flag set above does not carry over.
    file.archive = qm::ArchiveListing{{{"memo.txt", 12, 0, false}}, 1};
    const std::string page = qm::unshown_file_page(file);
    EXPECT_TRUE(contains(page, "アーカイブの中身の一覧です（展開はしていません）。")) << page;
    EXPECT_FALSE(contains(page, "表示できません"));
}

// Shift_JIS bytes of "メモ" in the name and the folder: the page stays UTF-8 and shows them as
// the file list does.
TEST(unshown_file_page, ANameThatIsNotUtf8IsShownLegibly) {
    const std::string sjis = "\x83\x81\x83\x82";
    UnshownResource file;
    file.location = "/tmp/" + sjis + "<x>/" + sjis + "&.zip";
    file.mime_type = "application/zip";
    std::string page = qm::unshown_file_page(file);

    // With an explicit length, g_utf8_validate also rejects NUL bytes inside the page.
    ASSERT_TRUE(g_utf8_validate(page.data(), static_cast<gssize>(page.size()), nullptr));
    // The expected text comes from GLib at run time because its conversion depends on the file
    // name encoding set in the environment.
    qm::GCharPtr name(g_filename_display_name((sjis + "&.zip").c_str()));
    EXPECT_TRUE(contains(page, "<h1>" + qm::escape_html(name.get()) + "</h1>")) << page;
    qm::GCharPtr folder(g_filename_display_name(("/tmp/" + sjis + "<x>").c_str()));
    EXPECT_TRUE(contains(page, "<td>" + qm::escape_html(folder.get()) + "</td>"));
    EXPECT_FALSE(contains(page, "<x>"));
    // type_description was left empty, so the page has to look the description up from the MIME
    // type.
    EXPECT_TRUE(contains(page, "<th>種類</th><td>" + qm::escape_html(qm::content_type_description(
                                                         "application/zip"))))
        << "the desktop's own description of the type";
}

TEST(unshown_file_page, AWebResourceIsNamedByItsAddressAndNothingIsSaved) {
    UnshownResource web;
    web.local = false;
    // The heading takes the last path segment without the query, percent-decodes it to 資料<v>.zip
    // and then escapes it. The address row keeps the percent codes as they are and escapes only
    // the markup characters.
    web.location = "http://example.org/files/%E8%B3%87%E6%96%99%3Cv%3E.zip?a=1&b=<2>";
    web.mime_type = "application/zip";
    web.type_description = "Zip archive";
    std::string page = qm::unshown_file_page(web);
    EXPECT_TRUE(contains(page, "<h1>資料&lt;v&gt;.zip</h1>")) << page;
    EXPECT_TRUE(contains(
        page,
        "<th>アドレス</th><td>http://example.org/files/%E8%B3%87%E6%96%99%3Cv%3E.zip?a=1&amp;b=&lt;2&gt;</td>"));
    EXPECT_TRUE(contains(page, "この種類の内容はここには表示できません。"));
    EXPECT_FALSE(contains(page, "ダウンロード"))
        << "whether the engine saved it is not ours to say";
    EXPECT_FALSE(contains(page, "サイズ")) << "the server gave no length";
    EXPECT_FALSE(contains(page, "場所"));

    // A suggested name wins over the one in the address, which still ends in .zip?a=1&b=<2> here.
    web.suggested_name = "report \"final\".zip";
    web.size = 2048;
    page = qm::unshown_file_page(web);
    EXPECT_TRUE(contains(page, "<h1>report &quot;final&quot;.zip</h1>"));
    EXPECT_TRUE(contains(page, "<th>サイズ</th><td>2.00 KB (2,048 バイト)</td>"));

    web.suggested_name.clear();
    // The path ends at the slash, so there is no last segment and the whole address serves as the
    // heading.
    web.location = "http://example.org/";
    EXPECT_TRUE(contains(qm::unshown_file_page(web), "<h1>http://example.org/</h1>"))
        << "no name in the address";
}

// Digits are cut off, not rounded: 1535 / 1024 is 1.499 and shows as 1.49. A value that would need
// four figures moves to the next unit, so 1023 KB becomes 0.99 MB. PB is the last unit, so the
// largest 64-bit size keeps five figures there.
TEST(unshown_file_page, SizesKeepThreeFiguresAndNeverRoundUp) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 バイト"},
        {1023, "1,023 バイト"},
        {1024, "1.00 KB (1,024 バイト)"},
        {1535, "1.49 KB (1,535 バイト)"},
        {10239, "9.99 KB (10,239 バイト)"},
        {1023 * 1024, "0.99 MB (1,047,552 バイト)"},
        {2 * 1024 * 1024 + 100, "2.00 MB (2,097,252 バイト)"},
        {123456789, "117 MB (123,456,789 バイト)"},
        {std::numeric_limits<std::uint64_t>::max(), "16383 PB (18,446,744,073,709,551,615 バイト)"},
    };
    for (const auto& [bytes, shown] : cases) EXPECT_EQ(qm::shown_file_size(bytes), shown) << bytes;
}

// The page promises that a double-click opens the file only where a program would.
TEST(unshown_file_page, PromisesADoubleClickOnlyWhereAProgramIsRegistered) {
    const std::string hint = "ダブルクリックすると";
    UnshownResource file;
    file.location = "/tmp/a.zip";
    file.mime_type = "application/zip";
    EXPECT_FALSE(contains(qm::unshown_file_page(file), hint));
    file.has_program = true;
    EXPECT_TRUE(contains(qm::unshown_file_page(file), hint));
    // The copy keeps has_program set, so being a web resource is what removes the hint.
    UnshownResource web = file;
    web.local = false;
    web.location = "http://example.org/a.zip";
    EXPECT_FALSE(contains(qm::unshown_file_page(web), hint)) << "nothing to double-click";
}

// Each failure in its own words, under the address that failed, escaped; the engine's words
// only where none of ours fit.
TEST(failed_load_page, SaysWhatHappenedAndNamesTheAddress) {
    using qm::LoadFailure;
    const std::pair<LoadFailure, std::string> cases[] = {
        {LoadFailure::not_found, "ファイルが見つかりません"},
        {LoadFailure::access_denied, "アクセスが拒否されました"},
        {LoadFailure::name_not_resolved, "サーバーが見つかりません"},
        {LoadFailure::no_network, "ネットワークに接続できません"},
        {LoadFailure::refused, "接続が拒否されました"},
        {LoadFailure::restricted_port, "このポートには接続できません"},
        {LoadFailure::other, "ページを表示できません"},
    };
    for (const auto& [kind, title] : cases) {
        // Address and engine message are the same for each kind, so differences between the pages
        // come from the kind alone.
        qm::FailedLoad load{kind, "/tmp/R&D/<a>.html", "Error <raw>", ""};
        const std::string page = qm::failed_load_page(load);
        EXPECT_EQ(qm::failed_load_title(kind), title);
        EXPECT_TRUE(contains(page, "<title>" + title + "</title>")) << page;
        EXPECT_TRUE(contains(page, "<h1>" + title + "</h1>"));
        EXPECT_TRUE(contains(page, "<th>アドレス</th><td>/tmp/R&amp;D/&lt;a&gt;.html</td>"));
        EXPECT_FALSE(contains(page, "<a>"));
        // Comparing two booleans checks both directions: the engine's message must appear for
        // other and must be absent for the remaining kinds.
        EXPECT_EQ(contains(page, "Error &lt;raw&gt;"), kind == LoadFailure::other) << title;
        EXPECT_FALSE(contains(page, "<raw>"));
    }
}

// A common cause the engine only words in English is said in ours, its words kept as the detail.
TEST(failed_load_page, ACommonCauseIsSaidInOurWords) {
    qm::FailedLoad load{qm::LoadFailure::other, "/tmp/a", "Too many <levels>", ""};
    load.cause = "シンボリックリンクの段数が多すぎます";
    const std::string page = qm::failed_load_page(load);
    EXPECT_TRUE(contains(page, "<p>シンボリックリンクの段数が多すぎます</p>")) << page;
    EXPECT_TRUE(contains(page, "<th>詳細</th><td>Too many &lt;levels&gt;</td>"));
}

// Bytes such as 0x83 and 0x81 cannot begin a UTF-8 character, so copying the address unchanged
// into the page would fail this check.
TEST(failed_load_page, AnAddressThatIsNotUtf8StaysLegible) {
    const std::string page =
        qm::failed_load_page({qm::LoadFailure::not_found, "/tmp/\x83\x81", "", ""});
    EXPECT_TRUE(g_utf8_validate(page.data(), static_cast<gssize>(page.size()), nullptr));
}

}  // namespace
