// The logic behind the pages the program makes of files: encodings, heads, which page for which
// file, Markdown, JSON, tables and archive listings.
#include "previews/PreviewKind.h"
#include "previews/PreviewPage.h"
#include "previews/documents/ArchiveListing.h"
#include "previews/text/JsonLayout.h"
#include "previews/text/TextDecoding.h"

#include "base/GHandles.h"
#include "support/TempDir.h"

#include <archive.h>
#include <archive_entry.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace {

using qm::GCharPtr;
using qmtest::TempDir;
using qmtest::write_file;

// An empty part is found in every text, so a check made with one would pass for nothing.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Japanese prose with the characters that tell the encodings apart (kana, kanji, full-width
// forms, a numbered circle from Windows' Shift_JIS) over a few lines.
const std::string kJapanese =
    "吾輩は猫である。名前はまだ無い。\n"
    "どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\n"
    "ＡＢＣ１２３、カタカナとひらがな、漢字の混じった文章です。\n";

// Goes from UTF-8, the encoding of the literals here, to the one named, so a case can state its
// text readably and still feed raw bytes to the code under test.
std::string encode(const std::string& utf8, const char* encoding) {
    gsize written = 0;
    GCharPtr bytes(g_convert(utf8.data(), static_cast<gssize>(utf8.size()), encoding, "UTF-8",
                             nullptr, &written, nullptr));
    // GLib gives null for an encoding it does not know and for a character the target cannot hold.
    // Throwing ends the test there, instead of building a string from a null pointer.
    if (!bytes) throw std::runtime_error(std::string("cannot encode to ") + encoding);
    // The length has to be passed: UTF-16 output holds zero bytes, as in 0A 00 for a line end, and
    // a string built from the pointer alone would stop at the first one.
    return std::string(bytes.get(), written);
}

// One row of the detection table: the text is converted to `encoding`, `mark` is put in front, and
// `detected` is the name the detector must answer with.
struct EncodingCase {
    const char* encoding;  // written in
    const char* mark;      // bytes in front
    const char* detected;
};

TEST(TextDecoding, EachEncodingIsFoundAndReadBack) {
    const EncodingCase cases[] = {
        {"UTF-8", "", "UTF-8"},
        {"UTF-8", "\xEF\xBB\xBF", "UTF-8"},
        {"SHIFT_JIS", "", "SHIFT_JIS"},
        {"EUC-JP", "", "EUC-JP"},
        {"ISO-2022-JP", "", "ISO-2022-JP"},
        {"UTF-16LE", "\xFF\xFE", "UTF-16LE"},
        {"UTF-16BE", "\xFE\xFF", "UTF-16BE"},
        {"UTF-16LE", "", "UTF-16LE"},
        {"UTF-16BE", "", "UTF-16BE"},
    };
    for (const EncodingCase& c : cases) {
        // Two rows can share an encoding and differ only in the mark, so the trace names both.
        SCOPED_TRACE(std::string(c.encoding) + (*c.mark ? " with a mark" : ""));
        // Converters for UTF-16LE and UTF-16BE write no byte order mark of their own, so the bytes
        // carry one only where the row supplies it.
        const std::string bytes = std::string(c.mark) + encode(kJapanese, c.encoding);
        // The name found is fed straight into the decoding, as a caller would do, so the detector
        // may only answer with names the decoder knows.
        const std::string found = qm::detect_encoding(bytes);
        EXPECT_EQ(found, c.detected);
        // The expected text has no mark in it: decoding must drop the bytes EF BB BF, FF FE or FE
        // FF rather than turn them into an invisible first character.
        EXPECT_EQ(qm::decode_text(bytes, found), kJapanese);
    }
    // A numbered circle exists only in Windows' Shift_JIS, which is what such files mean.
    EXPECT_EQ(qm::decode_text(encode("①番", "CP932"), "SHIFT_JIS"), "①番");
    // Pure ASCII is valid in several of the encodings above. UTF-8 is the answer that must win.
    EXPECT_EQ(qm::detect_encoding("plain ASCII\n"), "UTF-8");
}

TEST(TextDecoding, BytesOutsideTheEncodingBecomeReplacementMarksAndTheRestReads) {
    // FF occurs nowhere in valid UTF-8, so exactly one replacement mark, EF BF BD, takes its
    // place. The literals are split because hex escapes run on: written together, the c and d
    // after FF would be read as more digits of it.
    EXPECT_EQ(qm::decode_text("ab\xFF"
                              "cd",
                              "UTF-8"),
              "ab\xEF\xBF\xBD"
              "cd");
    // EUC-JP characters here take two bytes each. After the stray FF the decoder must fall back
    // into step, or the two bytes of the last character would be paired wrongly.
    EXPECT_EQ(qm::decode_text(encode("日本", "EUC-JP") + "\xFF" + encode("語", "EUC-JP"), "EUC-JP"),
              "日本\xEF\xBF\xBD語");
    // An encoding nobody knows is no error here: the text comes back as it was, without a throw.
    EXPECT_EQ(qm::decode_text("text", "NO-SUCH-ENCODING"), "text");
}

TEST(TextDecoding, AHeadEndsAtALineEndAndNeverInsideACharacter) {
    // The text has 11 bytes and its second line end is the eighth, so the head is 8 bytes long and
    // the unfinished "thr" is left out.
    EXPECT_EQ(qm::head_length("one\ntwo\nthr", "UTF-8"), 8u);
    const std::string utf8 = "一行だけ";
    // With no line end to go back to, the cut falls on a character boundary instead: three bytes a
    // character, so 7 bytes hold two whole ones and 6 is the answer.
    EXPECT_EQ(qm::head_length(utf8.substr(0, 7), "UTF-8"), 6u);  // "一行" and a cut "だ"
    // Five UTF-16 units make 10 bytes. Taking 9 leaves half of the last character, and the second
    // line end is the fourth unit, so the head ends after byte 8.
    const std::string le = encode("一\n二\n三", "UTF-16LE");
    EXPECT_EQ(qm::head_length(le.substr(0, 9), "UTF-16LE"), 8u);
    const std::string be = encode("一\n二", "UTF-16BE");
    // Nothing is cut off in these 6 bytes, yet the head still goes back to the line end, which is
    // the second unit and ends at byte 4. The byte order matters, since here a line end is 00 0A.
    EXPECT_EQ(qm::head_length(be, "UTF-16BE"), 4u);
    // A surrogate pair is never split where there is no line end.
    const std::string pair = encode("a😀", "UTF-16LE");
    // The letter takes bytes 0 and 1 and the emoji the next four. The first 4 bytes therefore end
    // between the two surrogates, and the head must shrink to 2.
    EXPECT_EQ(qm::head_length(pair.substr(0, 4), "UTF-16LE"), 2u);
}

TEST(FileHead, ALargeFileShowsItsHeadCutAtALineEndAndKnowsItsSize) {
    TempDir dir;
    std::string text;
    // The loop measures UTF-8 and stops at 3004 bytes after 183 lines. In Shift_JIS the same lines
    // take 2312 bytes, still well over the limit of 1000 used below.
    for (int i = 0; text.size() < 3000; ++i) text += "行 " + std::to_string(i) + " の内容\n";
    write_file(dir / "big.log", encode(text, "SHIFT_JIS"));
    const qm::FileHead head = qm::read_file_head(dir / "big.log", 1000, "");
    EXPECT_EQ(head.encoding, "SHIFT_JIS");
    EXPECT_FALSE(head.whole());
    // The size is that of the file on disk, in its own encoding, not that of the decoded text.
    EXPECT_EQ(head.file_size, encode(text, "SHIFT_JIS").size());
    // The limit counts bytes of the file, too. The first 77 lines take 991 bytes in Shift_JIS but
    // 1299 once decoded, so the length of `head.text` must not be compared with the limit.
    EXPECT_LE(head.shown_bytes, 1000u);
    // An assertion that ends the test, because calling back() on an empty string is undefined.
    ASSERT_FALSE(head.text.empty());
    EXPECT_EQ(head.text.back(), '\n');
    // Comparing with the start of the source text shows that the cut left no broken character and
    // no replacement mark behind.
    EXPECT_EQ(text.substr(0, head.text.size()), head.text);

    // A limit of 1 MiB is above the file's 2312 bytes, so nothing is cut and the whole text must
    // come back.
    const qm::FileHead whole = qm::read_file_head(dir / "big.log", 1 << 20, "");
    EXPECT_TRUE(whole.whole());
    EXPECT_EQ(whole.text, text);
    // An encoding chosen by hand is used as it is.
    EXPECT_EQ(qm::read_file_head(dir / "big.log", 1 << 20, "EUC-JP").encoding, "EUC-JP");
    // A file that cannot be opened throws. Callers that want a page for it have to catch that, as
    // the page building further down must do.
    EXPECT_THROW(qm::read_file_head(dir / "missing.txt", 100, ""), std::runtime_error);
}

TEST(PreviewPage, TheBarSaysHowMuchIsShownAndLeadsToTheWholeFile) {
    // The size is 30.25 MB and is written with one decimal as 30.2, so the exact half is not
    // rounded up.
    EXPECT_EQ(qm::head_bar_text(256 * 1024, 30 * 1048576 + 1048576 / 4),
              "先頭 256 KB / 全 30.2 MB を表示しています");
    // The 7 is the true length of the sample text and the 900 a pretended file size, which makes
    // the head a partial one. The path has a space, an ampersand and Japanese in it to try the
    // escaping of the address.
    qm::FileHead head{"/tmp/a b/ログ&.txt", "<line>\n", "SHIFT_JIS", 7, 900, "00ff"};
    const std::string page = qm::text_page(head);
    EXPECT_TRUE(contains(page, "先頭 7 バイト / 全 900 バイト を表示しています")) << page;
    EXPECT_TRUE(contains(page, ">すべて表示</a>"));
    // Text from the file is escaped, so markup inside it is shown and not acted on.
    EXPECT_TRUE(contains(page, "&lt;line&gt;"));
    std::string path, encoding;
    // Built with the same function the page is expected to use, from the token, the path and the
    // encoding, so the link can be compared whole.
    const std::string address = qm::whole_text_address(head.whole_token, head.path, head.encoding);
    EXPECT_TRUE(contains(page, "href=\"" + address + "\"")) << page;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(address.rfind("quillmere-text://00ff/", 0), 0u) << address;
    // The way back from the address must give the path and encoding unharmed. A failed parse ends
    // the test, since the two strings would then mean nothing.
    ASSERT_TRUE(qm::parse_whole_text_address(address, path, encoding));
    EXPECT_EQ(path, head.path);
    EXPECT_EQ(encoding, "SHIFT_JIS");
    // An address of another scheme is refused, even when it names a plausible file.
    EXPECT_FALSE(qm::parse_whole_text_address("file:///tmp/a.txt", path, encoding));
    // Once the shown bytes equal the file size the head counts as whole, and the link to the rest
    // must go.
    head.shown_bytes = head.file_size;
    EXPECT_FALSE(contains(qm::text_page(head), "すべて表示"));
}

TEST(PreviewKind, TheNameDecidesThenTheType) {
    using K = qm::PreviewKind;
    // Rows that look odd fix the order of the rules. A .ts file is code although its type says
    // video, CMakeLists.txt is code although it ends in .txt, and names without an extension fall
    // back to the type. Extensions match in capitals too, as in PHOTO.JPG.
    const struct {
        const char* path;
        const char* mime;
        K kind;
    } cases[] = {
        {"/d/notes.md", "text/plain", K::markdown},
        {"/d/README.Markdown", "", K::markdown},
        {"/d/data.json", "application/json", K::json},
        {"/d/t.csv", "text/csv", K::delimited},
        {"/d/t.tsv", "", K::delimited},
        {"/d/a.txt", "text/plain", K::text},
        {"/d/app.log", "text/x-log", K::text},
        {"/d/main.cpp", "text/x-c++src", K::code},
        {"/d/Makefile", "text/x-makefile", K::code},
        {"/d/CMakeLists.txt", "text/plain", K::code},
        {"/d/x.tar.gz", "application/gzip", K::archive},
        {"/d/a.7z", "", K::archive},
        {"/d/page.html", "text/html", K::engine},
        {"/d/pic.svg", "image/svg+xml", K::picture},
        {"/d/drawing", "image/svg+xml", K::picture},
        {"/d/pic.png", "image/png", K::picture},
        {"/d/PHOTO.JPG", "", K::picture},
        {"/d/noext", "image/webp", K::picture},
        {"/d/scan.tiff", "image/tiff", K::engine},
        {"/d/IPAfont.TTC", "", K::font},
        {"/d/web.woff2", "font/woff2", K::font},
        {"/d/noext", "font/otf", K::font},
        {"/d/doc.pdf", "application/pdf", K::engine},
        {"/d/報告.DOCX", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
         K::document},
        {"/d/a.ods", "", K::document},
        {"/d/book.epub", "application/epub+zip", K::book},
        {"/d/noext", "text/plain", K::text},
        {"/d/run", "application/x-shellscript", K::code},
        {"/d/blob", "application/octet-stream", K::engine},
        {"/d/song.MP3", "audio/mpeg", K::media},
        {"/d/noext", "audio/x-flac", K::media},
        {"/d/clip.avi", "video/x-msvideo", K::engine},
        {"/d/types.ts", "video/mp2t", K::code},
    };
    for (const auto& c : cases) EXPECT_EQ(qm::preview_kind(c.path, c.mime), c.kind) << c.path;
}

TEST(PreviewKind, MediaIsServedAsThePlayerKnowsItAndInTheElementItNeeds) {
    // The type reported for a file is mapped to the one to serve: audio/x-wav becomes audio/wav.
    // For .ogg, .mp4 and .webm the name alone cannot tell sound from film, so the type decides,
    // and a .webm without any type counts as video.
    const struct {
        const char* path;
        const char* mime;
        const char* content_type;  // "" for a format that is not served
        bool video;
    } cases[] = {
        {"/d/a.wav", "audio/x-wav", "audio/wav", false},
        {"/d/a.mp3", "audio/mpeg", "audio/mpeg", false},
        {"/d/a.ogg", "audio/x-vorbis+ogg", "audio/ogg", false},
        {"/d/a.ogg", "video/x-theora+ogg", "video/ogg", true},
        {"/d/a.opus", "audio/x-opus+ogg", "audio/ogg", false},
        {"/d/a.flac", "audio/flac", "audio/flac", false},
        {"/d/a.mp4", "video/mp4", "video/mp4", true},
        {"/d/a.mp4", "audio/mp4", "audio/mp4", false},
        {"/d/a.webm", "video/webm", "video/webm", true},
        {"/d/a.webm", "audio/webm", "audio/webm", false},
        {"/d/a.webm", "", "video/webm", true},
        {"/d/noext", "audio/x-wav", "audio/wav", false},
        {"/d/noext", "video/webm", "video/webm", true},
        {"/d/a.mkv", "video/x-matroska", "", false},
        {"/d/a.txt", "text/plain", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.mime);
        // The result may be empty, which is how a format that is not served is reported.
        const auto type = qm::media_type(c.path, c.mime);
        EXPECT_EQ(type ? type->content_type : "", c.content_type);
        // With no result there is nothing to look into, so the video column of the .mkv and .txt
        // rows is never compared.
        if (type) {
            EXPECT_EQ(type->video, c.video);
        }
    }
}

TEST(PreviewChoice, EachFileGoesToItsPageAndOnlyHeadsLeadToTheWholeText) {
    using qm::FileType;
    using qm::PreviewKind;
    using qm::PreviewRoute;
    const struct {
        FileType type;
        const char* path;
        const char* mime;
        // Has an effect for web pages only in part of this table: it moves .html and .xhtml from
        // the engine to a made page, while a PDF stays with the engine either way.
        bool encoding_chosen;
        PreviewRoute route;
        PreviewKind kind;
        // Expected for pictures as well as for the text kinds, and for a web page in a chosen
        // encoding. Documents, books, fonts, archives and media get false although their pages are
        // made by the program.
        bool whole_text_grant;
    } cases[] = {
        {FileType::folder, "/d/sub", "inode/directory", false, PreviewRoute::folder_listing,
         PreviewKind::engine, false},
        // A pipe or device has no head to read, whatever its name says.
        {FileType::other, "/d/a.txt", "text/plain", false, PreviewRoute::engine,
         PreviewKind::engine, false},
        {FileType::regular, "/d/a.html", "text/html", false, PreviewRoute::engine,
         PreviewKind::engine, false},
        // A page is read by the program only to show it in an encoding chosen by hand.
        {FileType::regular, "/d/a.html", "text/html", true, PreviewRoute::made_page,
         PreviewKind::engine, true},
        {FileType::regular, "/d/a.xhtml", "application/xhtml+xml", true, PreviewRoute::made_page,
         PreviewKind::engine, true},
        {FileType::regular, "/d/a.pdf", "application/pdf", true, PreviewRoute::engine,
         PreviewKind::engine, false},
        {FileType::regular, "/d/a.png", "image/png", false, PreviewRoute::made_page,
         PreviewKind::picture, true},
        {FileType::regular, "/d/a.txt", "text/plain", false, PreviewRoute::made_page,
         PreviewKind::text, true},
        {FileType::regular, "/d/a.md", "text/markdown", false, PreviewRoute::made_page,
         PreviewKind::markdown, true},
        {FileType::regular, "/d/a.cpp", "text/x-c++src", false, PreviewRoute::made_page,
         PreviewKind::code, true},
        {FileType::regular, "/d/a.json", "application/json", true, PreviewRoute::made_page,
         PreviewKind::json, true},
        {FileType::regular, "/d/a.tsv", "text/tab-separated-values", false, PreviewRoute::made_page,
         PreviewKind::delimited, true},
        {FileType::regular, "/d/a.svg", "image/svg+xml", false, PreviewRoute::made_page,
         PreviewKind::picture, true},
        {FileType::regular, "/d/a.docx", "application/zip", false, PreviewRoute::made_page,
         PreviewKind::document, false},
        // A document's pages, converted, come back under its address to the engine's viewer.
        {FileType::regular, "/d/a.docx", "application/pdf", false, PreviewRoute::engine,
         PreviewKind::engine, false},
        {FileType::regular, "/d/a.epub", "application/epub+zip", false, PreviewRoute::made_page,
         PreviewKind::book, false},
        // Neither a listing, a player nor a specimen has a text to lead to.
        {FileType::regular, "/d/a.ttf", "font/ttf", false, PreviewRoute::made_page,
         PreviewKind::font, false},
        {FileType::regular, "/d/a.zip", "application/zip", false, PreviewRoute::made_page,
         PreviewKind::archive, false},
        {FileType::regular, "/d/a.mp3", "audio/mpeg", true, PreviewRoute::made_page,
         PreviewKind::media, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.mime);
        const qm::PreviewChoice choice =
            qm::choose_preview(c.type, c.path, c.mime, c.encoding_chosen);
        EXPECT_EQ(choice.route, c.route);
        // The kind matters only for a page the program makes. In the folder and engine rows that
        // column is filler and is not compared.
        if (choice.route == PreviewRoute::made_page) {
            EXPECT_EQ(choice.kind, c.kind);
        }
        EXPECT_EQ(choice.whole_text_grant, c.whole_text_grant);
    }
}

TEST(PreviewChoice, OnlyARegularFileIsReadAndOneThatFailsIsNamedInstead) {
    TempDir dir;
    write_file(dir / "rows.tsv", "a\tb\n1\t2\n");
    // A pipe without a writer blocks whoever opens it for reading, so telling the type of a file
    // must not involve opening it, or the test would hang here.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(qm::file_type(dir / "rows.tsv"), qm::FileType::regular);
    EXPECT_EQ(qm::file_type(dir.path()), qm::FileType::folder);
    EXPECT_EQ(qm::file_type(dir / "pipe"), qm::FileType::other);
    // A missing path is reported as neither file nor folder, without an error, so it takes the
    // same way as pipes and devices.
    EXPECT_EQ(qm::file_type(dir / "missing"), qm::FileType::other);

    // The name says the separator is a tab.
    qm::MadePageBuild table;
    table.path = dir / "rows.tsv";
    table.kind = qm::PreviewKind::delimited;
    table.mime_type = "text/plain";
    // The build works in place: it reads path, kind and type from the object and leaves the page,
    // and sometimes a changed kind, in the same object.
    qm::build_made_page(table);
    EXPECT_EQ(table.kind, qm::PreviewKind::delimited);
    // Split at commas, the second line would be one cell holding "1", a tab and "2". A cell with
    // just the 2 proves the tab was used.
    EXPECT_TRUE(contains(table.page, "<td>2</td>")) << table.page;

    // A file gone by the time it is read is named, not taken for damaged.
    for (auto [name, kind] : {std::pair{"missing.txt", qm::PreviewKind::text},
                              std::pair{"missing.ttf", qm::PreviewKind::font},
                              std::pair{"missing.png", qm::PreviewKind::picture}}) {
        SCOPED_TRACE(name);
        qm::MadePageBuild gone;
        gone.path = dir / name;
        gone.kind = kind;
        gone.mime_type = "text/plain";
        qm::build_made_page(gone);
        // Whatever kind was asked for, a failed read ends as the archive kind with an empty head
        // path. Code that runs after the build must therefore look at the kind again and not rely
        // on the one it passed in.
        EXPECT_EQ(gone.kind, qm::PreviewKind::archive);
        EXPECT_TRUE(gone.head.path.empty());
        EXPECT_TRUE(contains(gone.page, name)) << gone.page;
        EXPECT_FALSE(contains(gone.page, "壊れて")) << gone.page;
    }
}

TEST(PreviewPage, APlayerWaitsForThePersonAndReachesOnlyItsAddress) {
    const std::string address = "http://127.0.0.1:4321/media/0123abcd/%E9%9F%B3.wav";
    const std::string audio = qm::media_page("/d/音&.wav", address, false, 2048);
    // Preloading only the metadata lets the player show the length while the sound itself waits
    // for the person.
    EXPECT_TRUE(contains(audio, "<audio controls preload=\"metadata\" src=\"" + address + "\">"))
        << audio;
    EXPECT_FALSE(contains(audio, "autoplay"));
    // The heading is the file's name without its folder, with the ampersand escaped.
    EXPECT_TRUE(contains(audio, "<h1>音&amp;.wav</h1>"));
    // Everything is refused first and then one media address is allowed, the full one and not just
    // its host, so the page cannot load other files from the same server.
    EXPECT_TRUE(contains(audio, "content=\"default-src 'none'; media-src " + address + ";"));
    EXPECT_TRUE(contains(qm::media_page("/d/a.webm", address, true, 1), "<video controls"));
}

TEST(PreviewPage, MarkdownHasGithubsExtensionsAndRunsNoScript) {
    // The two sizes are equal, which makes the head whole. They are not the real length of the
    // text, and nothing here depends on that.
    qm::FileHead head{
        "/d/note.md",
        "# 見出し\n\n| 名前 | 値 |\n|---|---|\n| a | 1 |\n\n- [x] 済み\n- [ ] まだ\n\n"
        "~~消した~~ https://example.com/ ![図](img/pic.png) [次](other.md)\n\n"
        "<script>alert(1)</script>\n",
        "UTF-8",
        10,
        10,
        ""};
    const std::string page = qm::markdown_page(head);
    EXPECT_TRUE(contains(page, "<th>名前</th>")) << page;
    EXPECT_TRUE(contains(page, "<li class=\"task\"><input type=\"checkbox\""));
    EXPECT_TRUE(contains(page, "checked"));
    EXPECT_TRUE(contains(page, "<del>消した</del>"));
    // The sample has this address as bare text, so the link around it comes from the autolink
    // extension.
    EXPECT_TRUE(contains(page, "<a href=\"https://example.com/\">"));
    // Relative references are kept exactly as written, here and for the link below, so they
    // resolve against whatever base address the page is loaded under.
    EXPECT_TRUE(contains(page, "src=\"img/pic.png\""));
    EXPECT_TRUE(contains(page, "href=\"other.md\""));
    // The sample holds a script element, and the policy is what is checked against it: with a
    // default of none, whatever no later directive allows is refused.
    EXPECT_TRUE(
        contains(page, "http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';"));
}

TEST(PreviewPage, MarkdownReferencesToNoCharacterStillMakeUtf8) {
    // A reference to a lone surrogate names no character: the renderer writes it as the three
    // bytes of one, which no UTF-8 reader takes.
    qm::FileHead head{"/d/note.md", "a &#xD800; b &#xDFFF;\n", "UTF-8", 10, 10, ""};
    const std::string page = qm::markdown_page(head);
    // GLib's validation rejects encoded surrogates, such as ED A0 80 for U+D800, so one left
    // anywhere in the page fails here.
    EXPECT_TRUE(g_utf8_validate(page.data(), static_cast<gssize>(page.size()), nullptr));
    // Only the first mark is compared, so the check does not fix whether one mark or several
    // replace the three bytes.
    EXPECT_TRUE(contains(page, "<p>a \xEF\xBF\xBD"));
}

TEST(PreviewPage, JsonIsLaidOutWithItsStringsKept) {
    // Commas and brackets inside a string must not start new lines, and an escaped quote must not
    // end the string. An empty object stays on one line, and `true` shares the class of numbers.
    EXPECT_EQ(qm::pretty_json_html(R"({"a":[1,true,{}],"b":"x, [y]: \"z\""})"),
              "{\n  <span class=\"k\">&quot;a&quot;</span>: [\n    <span class=\"n\">1</span>,\n"
              "    <span class=\"n\">true</span>,\n    {}\n  ],\n"
              "  <span class=\"k\">&quot;b&quot;</span>: <span class=\"s\">&quot;x, [y]: "
              "\\&quot;z\\&quot;&quot;</span>\n}");
    // A head cut inside the text is laid out as far as it goes.
    EXPECT_EQ(qm::pretty_json_html("[\"ab"), "[\n  <span class=\"s\">&quot;ab</span>");
}

TEST(PreviewPage, DelimitedTextBecomesRowsWithQuotedFieldsKept) {
    using Rows = std::vector<std::vector<std::string>>;
    // CR LF ends a row just as LF does, a doubled quote stands for one, and a line end inside
    // quotes belongs to the field. A lone comma makes two empty fields, and the final line end
    // starts no further row.
    EXPECT_EQ(qm::parse_delimited("名前,メモ\r\n\"a,b\",\"say \"\"hi\"\"\nnext\"\n,\n", ',', 10),
              (Rows{{"名前", "メモ"}, {"a,b", "say \"hi\"\nnext"}, {"", ""}}));
    // A last row without a line end still counts.
    EXPECT_EQ(qm::parse_delimited("a\tb\n1\t2", '\t', 10), (Rows{{"a", "b"}, {"1", "2"}}));
    // The last argument caps the rows: with 2, the third row is dropped without any sign in the
    // result.
    EXPECT_EQ(qm::parse_delimited("1\n2\n3\n", ',', 2), (Rows{{"1"}, {"2"}}));
    const std::string page =
        qm::delimited_page({"/d/t.csv", "h1,h2\nv1,<v2>\n", "UTF-8", 9, 9, ""}, ',');
    EXPECT_TRUE(contains(page, "<thead><tr><th>h1</th><th>h2</th></tr></thead>")) << page;
    EXPECT_TRUE(contains(page, "<td>&lt;v2&gt;</td>"));
}

// Writes an archive with libarchive: `format` and `filter` as its names say.
void write_archive(const std::string& path, const char* format, const char* filter, int entries,
                   const char* options = nullptr) {
    // The deleter frees the writer even when an assertion fails, because a failed ASSERT returns
    // from the function at once. That is also why the helper returns void.
    std::unique_ptr<archive, int (*)(archive*)> out(archive_write_new(), &archive_write_free);
    ASSERT_EQ(archive_write_set_format_by_name(out.get(), format), ARCHIVE_OK);
    // Zip and 7z compress inside their own format and pass null. Only tar needs an outer filter.
    if (filter) {
        ASSERT_EQ(archive_write_add_filter_by_name(out.get(), filter), ARCHIVE_OK);
    }
    if (options) {
        ASSERT_EQ(archive_write_set_options(out.get(), options), ARCHIVE_OK);
    }
    // Format, filters and options must all be set before opening, since the library takes no such
    // settings afterwards.
    ASSERT_EQ(archive_write_open_filename(out.get(), path.c_str()), ARCHIVE_OK);
    for (int i = 0; i < entries; ++i) {
        const std::string name = "folder/file" + std::to_string(i) + ".txt";
        const std::string data = "content " + std::to_string(i);
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        // The size goes into the entry's header, which is written ahead of the data, so it has to
        // be known here.
        archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_mtime(entry, 1700000000, 0);
        archive_write_header(out.get(), entry);
        archive_write_data(out.get(), data.data(), data.size());
        archive_entry_free(entry);
    }
    // Closing writes what comes last in the file, such as the central directory of a zip, without
    // which the archive would look damaged.
    archive_write_close(out.get());
}

TEST(ArchiveListing, TheFirstEntriesAreListedAndTheRestCounted) {
    TempDir dir;
    // Three more than the 1,000 entries a listing keeps, so that there is a rest to count.
    write_archive(dir / "many.tar.gz", "pax", "gzip", 1003);
    const qm::ArchiveListing many = qm::list_archive(dir / "many.tar.gz");
    // The count goes on past the cap while the list of entries stops at it, so the two numbers
    // must differ here.
    EXPECT_EQ(many.count, 1003u);
    ASSERT_EQ(many.entries.size(), qm::kListedEntries);
    EXPECT_EQ(many.entries[0].name, "folder/file0.txt");
    // The data of entry 0 is "content 0", which is 9 bytes.
    EXPECT_EQ(many.entries[0].size, 9u);
    EXPECT_EQ(many.entries[0].modified, 1700000000);
    EXPECT_FALSE(many.damaged || many.encrypted || many.unreadable);
    const std::string html = qm::archive_listing_html(many);
    EXPECT_TRUE(contains(html, "1,003 個の項目（先頭 1,000 個を表示、ほか 3 個）"))
        << html.substr(0, 300);
    EXPECT_TRUE(contains(html, "<td>folder/file0.txt</td><td class=\"size\">9 バイト</td>"));
    // The folder must hold just the archive itself. The check has to stay ahead of the lines that
    // write further archives into the same folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "nothing is extracted";

    write_archive(dir / "small.zip", "zip", nullptr, 2);
    EXPECT_EQ(qm::list_archive(dir / "small.zip").count, 2u);
    write_archive(dir / "small.7z", "7zip", nullptr, 2);
    EXPECT_EQ(qm::list_archive(dir / "small.7z").count, 2u);
}

TEST(ArchiveListing, ADamagedOrEncryptedArchiveSaysSo) {
    TempDir dir;
    write_archive(dir / "whole.tar.gz", "pax", "gzip", 200);
    const std::string bytes = qmtest::read_file(dir / "whole.tar.gz");
    // A gzip stream can be read up to the point where it breaks off, so half of the file still
    // yields some entries before the damage shows.
    write_file(dir / "cut.tar.gz", bytes.substr(0, bytes.size() / 2));
    const qm::ArchiveListing cut = qm::list_archive(dir / "cut.tar.gz");
    EXPECT_TRUE(cut.damaged);
    EXPECT_GT(cut.count, 0u);
    EXPECT_TRUE(contains(qm::archive_listing_html(cut), "このアーカイブは壊れています。"));

    // The option is addressed to the zip writer alone. This encryption covers the data and leaves
    // the names readable, so the archive can be listed and still be reported as encrypted.
    write_archive(dir / "secret.zip", "zip", nullptr, 2, "zip:encryption=zipcrypt");
    const qm::ArchiveListing secret = qm::list_archive(dir / "secret.zip");
    EXPECT_TRUE(secret.encrypted);
    EXPECT_TRUE(contains(qm::archive_listing_html(secret), "このアーカイブは暗号化されています。"));

    // Bytes that match no format at all get the same sentence as an archive that breaks off
    // halfway.
    write_file(dir / "noise.zip", "not an archive at all");
    EXPECT_TRUE(contains(qm::archive_listing_html(qm::list_archive(dir / "noise.zip")),
                         "このアーカイブは壊れています。"));
}

// Formats the library reads only by running another program (lzop, lrzip, grzip) are not read:
// a downloaded file would otherwise start whatever of that name is on the PATH, on its bytes.
TEST(ArchiveListing, NoOtherProgramIsRunToReadAnArchive) {
    TempDir dir;
    const std::string ran = dir / "ran";
    for (const char* program : {"lzop", "lrzip", "grzip"}) {
        write_file(dir / program, "#!/bin/sh\necho \"$0\" >>'" + ran + "'\ncat >/dev/null\n");
        // Without the right to execute, the programs could not be started at all and the test
        // would pass for nothing.
        std::filesystem::permissions(dir / program, std::filesystem::perms::owner_all);
    }
    // Each sample opens with the signature by which the library recognises the format. The lengths
    // are given because the signatures contain zero bytes, where a plain literal would end.
    const std::pair<const char*, std::string> files[] = {
        {"a.tar.lzo", std::string("\x89LZO\0\r\n\x1a\n", 9) + std::string(64, 'x')},
        {"a.tar.lrz", std::string("LRZI\0\x06", 6) + std::string(64, '\0')},
        {"a.tar.grz", std::string("GRZipII\0\x02\x04:)", 12) + std::string(64, 'x')},
    };
    const char* path = std::getenv("PATH");
    // Copied before the variable is changed, as the pointer from getenv may no longer be valid
    // after setenv.
    const std::string savedPath = path ? path : "";
    setenv("PATH", dir.path().c_str(), 1);
    for (const auto& [name, bytes] : files) {
        write_file(dir / name, bytes);
        EXPECT_EQ(qm::list_archive(dir / name).count, 0u) << name;
    }
    setenv("PATH", savedPath.c_str(), 1);
    // The message is evaluated only when the check fails, so reading the file is no problem when
    // it does not exist. It then names the program that ran.
    EXPECT_FALSE(std::filesystem::exists(ran)) << qmtest::read_file(ran);
}

}  // namespace
