// The made pages for local files, on the real engine: text in each encoding, the head of
// a large file and the rest on demand, Markdown, code, JSON, CSV, archives and media.
#include "BrowserHarness.h"

#include "base/GHandles.h"
#include "browser/engine/FindBar.h"
#include "browser/engine/PageFindScript.h"
#include "browser/wholefile/WholeFileView.h"
#include "previews/render/MediaServer.h"
#include "support/GuiEvents.h"

#include <archive.h>
#include <archive_entry.h>
#include <gdkmm/pixbuf.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

using qmtest::BrowserHarness;
using qmtest::TempDir;
using qmtest::write_file;

namespace {

// Kanji, hiragana, katakana and full-width letters and digits, every one of which exists in
// Shift_JIS, EUC-JP and ISO-2022-JP. A character outside one of those sets would make encode()
// fail for that case.
const std::string kJapanese =
    "吾輩は猫である。名前はまだ無い。\nどこで生れたかとんと見当がつかぬ。"
    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\n"
    "ＡＢＣ１２３、カタカナとひらがなと漢字。\n";

// Converts UTF-8 text to the bytes of another encoding, or gives an empty string when g_convert
// fails.
std::string encode(const std::string& utf8, const char* encoding) {
    gsize written = 0;
    qm::GCharPtr bytes(g_convert(utf8.data(), static_cast<gssize>(utf8.size()), encoding, "UTF-8",
                                 nullptr, &written, nullptr));
    // The length comes from `written`, not from a terminator: UTF-16 holds zero bytes inside the
    // text, at which a plain C-string copy would stop.
    return bytes ? std::string(bytes.get(), written) : std::string();
}

class MadePagesE2E : public ::testing::Test {
protected:
    // Shows the file and waits until its document has finished under the file's own path.
    void show(const std::string& path) {
        // An ASSERT that fails here leaves this helper but not the test that called it. It does
        // keep the next line from asking for the last of an empty list.
        ASSERT_TRUE(web.load(path));
        EXPECT_EQ(web.of("Finished").back().text, path);
        EXPECT_EQ(web.browser.location(), path);
    }
    // Runs a script in the find script's own world, whose view of the highlights is the one
    // painted: the page's world keeps a copy of its own.
    std::string in_find_world(const std::string& script) {
        // The result is shared with the callback through a second shared_ptr on the heap, so that
        // a script ending after the wait has timed out still writes to living memory. The text
        // means nothing until `done` is set.
        auto result = std::make_shared<qmtest::AsyncText>();
        webkit_web_view_evaluate_javascript(web.browser.view(), script.c_str(), -1, qm::kFindWorld,
                                            nullptr, nullptr, qmtest::detail::script_done,
                                            new std::shared_ptr<qmtest::AsyncText>(result));
        EXPECT_TRUE(qmtest::run_until([&] { return result->done; }));
        return result->text;
    }
    // Gives the rendered text of the first element that matches, or "none" when nothing does,
    // which is how tests check that the bar is absent. The selector is put between single quotes
    // in the script, so it must hold none itself.
    std::string text_of(const std::string& selector) {
        return web.evaluate("(document.querySelector('" + selector +
                            "') || {innerText: 'none'}).innerText");
    }
    // Declared before the harness and therefore destroyed after it: the files outlive the browser
    // that shows them.
    TempDir dir;
    BrowserHarness web;
};

// The same text must come back from eight byte forms. The two UTF-16 forms with a mark get it by
// hand, since naming the byte order (UTF-16LE, UTF-16BE) makes the conversion write none; the last
// two have no mark, so the bytes themselves must tell the order.
TEST_F(MadePagesE2E, EachEncodingComesOutRight) {
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"utf8.txt", kJapanese},
        {"sjis.txt", encode(kJapanese, "SHIFT_JIS")},
        {"eucjp.txt", encode(kJapanese, "EUC-JP")},
        {"jis.txt", encode(kJapanese, "ISO-2022-JP")},
        {"utf16le-bom.txt", "\xFF\xFE" + encode(kJapanese, "UTF-16LE")},
        {"utf16be-bom.txt", "\xFE\xFF" + encode(kJapanese, "UTF-16BE")},
        {"utf16le.txt", encode(kJapanese, "UTF-16LE")},
        {"utf16be.log", encode(kJapanese, "UTF-16BE")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write_file(dir / c.file, c.bytes);
        show(dir / c.file);
        EXPECT_EQ(text_of("pre"), kJapanese);
        EXPECT_EQ(text_of(".bar"), "none") << "a whole file has no bar";
    }
}

TEST_F(MadePagesE2E, ALargeFileShowsItsHeadAtOnceAndTheRestOnDemand) {
    std::string text;
    // Grows the text to just over 614,400 bytes of UTF-8. Each line has nine Japanese characters
    // that shrink from three bytes to two in Shift_JIS, so the file written below is smaller,
    // about 500,000 bytes.
    for (int i = 0; text.size() < 600 * 1024; ++i)
        text += "行 " + std::to_string(i) + " ログの一行です。 some log text\n";
    // The search starts at size - 2 to step over the final newline and find the one before it; + 1
    // then lands on the start of the last line. The result keeps its own newline, which is cut off
    // before rows are compared.
    const std::string lastLine = text.substr(text.rfind('\n', text.size() - 2) + 1);
    write_file(dir / "big.log", encode(text, "SHIFT_JIS"));
    show(dir / "big.log");
    const std::string bar = text_of(".bar");
    EXPECT_NE(bar.find("先頭 "), std::string::npos) << bar;
    EXPECT_NE(bar.find(" KB / 全 "), std::string::npos) << bar;
    EXPECT_NE(bar.find("を表示しています"), std::string::npos) << bar;
    EXPECT_NE(bar.find("すべて表示"), std::string::npos) << bar;
    const std::string head = text_of("pre");
    EXPECT_LT(head.size(), text.size());
    // Both sides are decoded UTF-8, so the head must be an exact prefix of the text: a two-byte
    // character cut in half at the end would show as something else and fail here.
    EXPECT_EQ(text.substr(0, head.size()), head) << "the head ends at a line end";

    // The find bar must know that the page holds a part of the file, before the whole text is
    // asked for.
    web.browser.open_find_bar();
    EXPECT_TRUE(web.browser.find_bar().searches_head_only());

    // "すべて表示" shows the whole file in the program's own view, in the encoding found, still
    // under the file's path.
    web.evaluate("document.querySelector('.bar a').click(); 0");
    qm::WholeFileView& whole = web.browser.whole_file_view();
    ASSERT_TRUE(qmtest::run_until([&] { return whole.get_visible(); }));
    EXPECT_EQ(web.browser.location(), dir / "big.log");
    whole.go_to_end();
    const std::string last = lastLine.substr(0, lastLine.size() - 1);
    // Rows are compared by their ends, which leaves room for whatever a row carries before its
    // text. The wait is needed because the end of the file may not be on view as soon as it is
    // asked for.
    EXPECT_TRUE(qmtest::run_until([&] { return whole.shown_rows().back().ends_with(last); }))
        << whole.shown_rows().back();
    whole.go_to_head();
    EXPECT_TRUE(whole.shown_rows().at(0).ends_with(text.substr(0, text.find('\n'))));
}

// Leaving the whole-file view for another file must hide that view and bring the web page back,
// with its text, path and finished document agreeing.
TEST_F(MadePagesE2E, AnotherFileChosenWhileTheWholeTextIsOnViewIsShownAtOnce) {
    std::string text;
    // The shift binds tighter than the comparison, so the loop runs until the text reaches 8 << 20
    // = 8,388,608 bytes.
    for (int i = 0; text.size() < 8 << 20; ++i) text += "line " + std::to_string(i) + " 日本語\n";
    write_file(dir / "big.log", text);
    write_file(dir / "small.txt", "small\n");
    show(dir / "big.log");
    // The trailing 0 makes the script's value a plain number instead of the undefined that click()
    // returns.
    web.evaluate("document.querySelector('.bar a').click(); 0");
    ASSERT_TRUE(qmtest::run_until([&] { return web.browser.whole_file_view().get_visible(); }));
    // Counted before navigating: waiting for one more than this cannot be satisfied by the
    // document of big.log, which has already finished.
    const std::size_t before = web.of("Finished").size();
    web.browser.navigate(dir / "small.txt");
    ASSERT_TRUE(web.wait_for_documents(before + 1));
    EXPECT_EQ(web.of("Finished").back().text, dir / "small.txt");
    EXPECT_EQ(web.browser.location(), dir / "small.txt");
    EXPECT_EQ(text_of("pre"), "small\n");
    EXPECT_FALSE(web.browser.whole_file_view().get_visible());
}

TEST_F(MadePagesE2E, ReloadingShowsWhatAGrowingFileHasGained) {
    write_file(dir / "growing.log", "first line\n");
    show(dir / "growing.log");
    {
        // The inner block closes the stream, and so flushes the added line to disk, before the
        // page is reloaded.
        std::ofstream out(dir / "growing.log", std::ios::app);
        out << "second line\n";
    }
    const std::size_t before = web.of("Finished").size();
    web.browser.refresh();
    ASSERT_TRUE(web.wait_for_documents(before + 1));
    EXPECT_EQ(text_of("pre"), "first line\nsecond line\n");
    EXPECT_EQ(web.browser.location(), dir / "growing.log");
}

// Follows one note through rendering: its table, task list, strike-through, picture and script,
// then its relative link to a second note, which must be rendered in turn and become the new
// location.
TEST_F(MadePagesE2E, MarkdownIsRenderedWithItsPicturesAndLinksAndNoScript) {
    std::filesystem::create_directory(dir / "img");
    // The picture is 16 by 12, so a naturalWidth of 16 further down proves that this very file was
    // found and decoded; a picture that is absent or broken reports 0.
    auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 16, 12);
    picture->fill(0x3366ccff);
    picture->save(dir / "img/pic.png", "png");
    write_file(dir / "other.md", "# 別のノート\n");
    write_file(
        dir / "note.md",
        "# ノート\n\n| 名前 | 値 |\n|---|---|\n| りんご | 3 |\n\n- [x] 買った\n- [ ] 食べる\n\n"
        "~~古い~~ ![図](img/pic.png) [次へ](other.md)\n\n"
        "<script>document.title = 'scripted'</script>\n");
    show(dir / "note.md");
    EXPECT_EQ(text_of("article table td"), "りんご");
    EXPECT_EQ(web.evaluate("document.querySelectorAll('li input[type=checkbox]').length"), "2");
    // The first item is the ticked one, "[x]", so its box must be checked.
    EXPECT_EQ(web.evaluate("document.querySelector('li input').checked"), "true");
    EXPECT_EQ(text_of("del"), "古い");
    ASSERT_TRUE(
        qmtest::run_until([&] { return web.evaluate("document.images[0].naturalWidth") == "16"; }));
    // The note's script would have set the title to "scripted"; the file's name still standing
    // there shows that it did not run.
    EXPECT_EQ(web.evaluate("document.title"), "note.md");

    const std::size_t before = web.of("Finished").size();
    // The link is found by its href as written in the note, and clicked in the page, so that the
    // address is resolved and the navigation handled as for a person's click.
    web.evaluate("document.querySelector('a[href=\"other.md\"]').click(); 0");
    ASSERT_TRUE(web.wait_for_documents(before + 1));
    EXPECT_EQ(web.browser.location(), dir / "other.md");
    EXPECT_EQ(text_of("h1"), "別のノート");
}

// For several languages, the page must give one .l element for each line and some coloured spans,
// while its text stays that of the file. Makefile has no extension to go by, and its tab must
// survive.
TEST_F(MadePagesE2E, CodeIsHighlightedWithLineNumbers) {
    const struct {
        const char* file;
        const char* code;
    } cases[] = {
        {"main.c", "#include <stdio.h>\nint main(void) { return 0; } /* 終わり */\n"},
        {"tool.py", "def main():\n    return 'こんにちは'  # 挨拶\n"},
        {"run.sh", "#!/bin/sh\nfor f in *; do echo \"$f\"; done\n"},
        {"lib.rs", "fn main() {\n    let x: u32 = 1;\n}\n"},
        {"conf.yaml", "name: quillmere\nitems:\n  - 1\n"},
        {"Makefile", "all: build\n\ttouch out\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write_file(dir / c.file, c.code);
        show(dir / c.file);
        const std::string code = c.code;
        // Every sample ends in a newline, so counting newlines counts lines: main.c has two and
        // expects "2".
        EXPECT_EQ(web.evaluate("document.querySelectorAll('.code .l').length"),
                  std::to_string(std::count(code.begin(), code.end(), '\n')))
            << "one numbered line each";
        EXPECT_NE(web.evaluate("document.querySelectorAll('.code span[style]').length"), "0")
            << "coloured";
        // The page's text comes without the final newline, which is added back for the comparison.
        // Line numbers must not be part of the text, or this would fail.
        EXPECT_EQ(web.evaluate("document.querySelector('.code').innerText") + "\n", code);
    }
}

TEST_F(MadePagesE2E, JsonIsPrettyAndCsvIsATableWithItsHeaderKept) {
    write_file(dir / "data.json", R"({"名前":"値","list":[1,2]})");
    show(dir / "data.json");
    // Two spaces for each level, keys unescaped, one array item to a line, and no newline at the
    // end.
    EXPECT_EQ(text_of("pre"), "{\n  \"名前\": \"値\",\n  \"list\": [\n    1,\n    2\n  ]\n}");

    std::string csv = "名前,数\n";
    // The first field is quoted and has a comma inside. Row 0 is "品物, 0",0 and must give a first
    // cell of 品物, 0, with the quotes gone and the comma not taken as a separator.
    for (int i = 0; i < 200; ++i)
        csv += "\"品物, " + std::to_string(i) + "\"," + std::to_string(i) + "\n";
    write_file(dir / "table.csv", csv);
    show(dir / "table.csv");
    // The header line is not counted: the 200 rows in tbody are the data alone.
    EXPECT_EQ(web.evaluate("document.querySelectorAll('tbody tr').length"), "200");
    EXPECT_EQ(text_of("tbody td"), "品物, 0");
    EXPECT_EQ(web.evaluate("getComputedStyle(document.querySelector('th')).position"), "sticky");
    // A sticky header scrolled past its place rests at the top of the view, so its top is exactly
    // 0; an ordinary one would have gone far above it.
    web.evaluate("window.scrollTo(0, 3000); 0");
    EXPECT_TRUE(qmtest::run_until([&] {
        return web.evaluate("document.querySelector('th').getBoundingClientRect().top") == "0";
    })) << "the header stays in view";
}

// Writes a zip of `entries` small text files, docs/note0.txt and on, each holding "hello". The
// format has to be set before the file is opened, and each entry's header written before its data.
void write_zip(const std::string& path, int entries) {
    // The archive is freed by the deleter, on whichever way the function is left.
    std::unique_ptr<archive, int (*)(archive*)> out(archive_write_new(), &archive_write_free);
    archive_write_set_format_zip(out.get());
    archive_write_open_filename(out.get(), path.c_str());
    for (int i = 0; i < entries; ++i) {
        const std::string name = "docs/note" + std::to_string(i) + ".txt";
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        // The size declared in the header must match the five bytes written as data below.
        archive_entry_set_size(entry, 5);
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_write_header(out.get(), entry);
        archive_write_data(out.get(), "hello", 5);
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, without which the file is not complete for the
    // test to read.
    archive_write_close(out.get());
}

TEST_F(MadePagesE2E, AnArchiveIsListedAndADamagedOneSaysSo) {
    write_zip(dir / "notes.zip", 3);
    show(dir / "notes.zip");
    EXPECT_EQ(text_of("h1"), "notes.zip");
    // Three entries make four rows, the extra one being the heading. The first td is already the
    // first entry's name, so the heading does not use td.
    EXPECT_EQ(web.evaluate("document.querySelectorAll('table.entries tr').length"), "4");
    EXPECT_EQ(text_of("table.entries td"), "docs/note0.txt");

    const std::string bytes = qmtest::read_file(dir / "notes.zip");
    // Overwrites bytes 60 to 99 and keeps the rest: 60 + 40 bytes, then the original from 100 on.
    // The length stays the same, so what follows is still at the offsets the archive records.
    write_file(dir / "broken.zip", bytes.substr(0, 60) + std::string(40, 'x') + bytes.substr(100));
    show(dir / "broken.zip");
    EXPECT_NE(web.evaluate("document.body.innerText").find("壊れています"), std::string::npos)
        << web.evaluate("document.body.innerText");
    // The two files are notes.zip and broken.zip; a third entry in the folder would be something
    // unpacked from them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
        << "nothing is extracted";
}

TEST_F(MadePagesE2E, FindCountsStepsWrapsAndGivesTheKeyboardBack) {
    write_file(dir / "fruit.txt", "りんご Apple\nみかん apple\nりんご APPLE\n");
    show(dir / "fruit.txt");
    auto& window = dynamic_cast<Gtk::Window&>(*web.browser.widget().get_toplevel());
    GtkWidget* view = GTK_WIDGET(web.browser.view());
    // Key events and focus depend on the window being active, so the test stops here if it cannot
    // be made so.
    ASSERT_TRUE(qmtest::make_active(window));
    // The page has the focus before Ctrl+F, which is what lets the end of the test check that
    // Escape gives it back.
    web.browser.grab_focus();
    qmtest::send_key(window, GDK_KEY_f, GDK_CONTROL_MASK);
    qm::FindBar& bar = web.browser.find_bar();
    ASSERT_TRUE(bar.get_visible());
    EXPECT_TRUE(bar.entry().is_focus());

    // Where the selected match starts in the page's text.
    auto selected = [&] {
        // Offsets count UTF-16 units in the page's one text. The first line takes 0 to 9 with its
        // newline, so Apple starts at 4; the second starts at 10, which puts apple at 14; the
        // third starts at 20, with APPLE at 24.
        return web.evaluate(
            "getSelection().toString() + '@' + getSelection().getRangeAt(0).startOffset");
    };
    bar.entry().set_text("apple");
    ASSERT_TRUE(qmtest::run_until([&] { return bar.count_text() == "3 件"; })) << bar.count_text();
    ASSERT_TRUE(qmtest::run_until([&] { return selected() == "Apple@4"; })) << selected();
    qmtest::send_key(window, GDK_KEY_Return);
    EXPECT_TRUE(qmtest::run_until([&] { return selected() == "apple@14"; })) << selected();
    // Two steps without a wait between them, from 14 to 24 and then past the end to 4. Both must
    // be carried out for the selection to arrive there.
    qmtest::send_key(window, GDK_KEY_Return);
    qmtest::send_key(window, GDK_KEY_Return);
    EXPECT_TRUE(qmtest::run_until([&] { return selected() == "Apple@4"; })) << "wraps round";
    // A step back from the first match, at 4, wraps to the last one, at 24.
    qmtest::send_key(window, GDK_KEY_Return, GDK_SHIFT_MASK);
    EXPECT_TRUE(qmtest::run_until([&] { return selected() == "APPLE@24"; })) << selected();

    bar.entry().set_text("りんご");
    EXPECT_TRUE(qmtest::run_until([&] { return bar.count_text() == "2 件"; })) << bar.count_text();
    bar.entry().set_text("ぶどう");
    EXPECT_TRUE(qmtest::run_until([&] { return bar.count_text() == "見つかりません"; }));

    qmtest::send_key(window, GDK_KEY_Escape);
    EXPECT_FALSE(bar.get_visible());
    // The window's own focus moves at once; its keyboard focus may wait for the X server's word.
    EXPECT_TRUE(gtk_widget_is_focus(view));
    EXPECT_TRUE(qmtest::run_until([&] { return gtk_widget_has_focus(view); }))
        << "the window active: " << window.is_active();
}

// Driven through the bar's entry and buttons, so that it needs no keyboard focus.
TEST_F(MadePagesE2E, FindFoldsWidthsAndKanaAndMarksEveryMatch) {
    write_file(dir / "mixed.txt",
               "ＡＢＣ abc ABC\nｶﾞｲﾄﾞ ガイド がいど\nﾊﾟﾝ パン バン\n１２３ 123 ①②③\n");
    show(dir / "mixed.txt");
    web.browser.open_find_bar();
    qm::FindBar& bar = web.browser.find_bar();
    // How many ranges are painted under a highlight name, or 0 when no such highlight is
    // registered.
    auto marked = [&](const char* name) {
        return in_find_world(std::string("CSS.highlights.has('") + name +
                             "') ? CSS.highlights.get('" + name + "').size : 0");
    };
    // Case, width and kana kind are folded, so ガイド finds ｶﾞｲﾄﾞ, ガイド and がいど, and 123 finds ①②③
    // too. Voicing marks are not: パン has two matches and バン one, and カイト does not find ガイド.
    const struct {
        const char* needle;
        const char* count;
    } cases[] = {
        {"abc", "3 件"},    {"ＡＢＣ", "3 件"}, {"ガイド", "3 件"},
        {"ｶﾞｲﾄﾞ", "3 件"},  {"がいど", "3 件"}, {"パン", "2 件"},
        {"ﾊﾟﾝ", "2 件"},    {"バン", "1 件"},   {"カイト", "見つかりません"},
        {"１２３", "3 件"}, {"123", "3 件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.needle);
        bar.entry().set_text(c.needle);
        ASSERT_TRUE(qmtest::run_until([&] { return bar.count_text() == c.count; }))
            << bar.count_text();
        // Cuts "3 件" at the space to leave "3". The message for no match has no space, so find()
        // gives npos and the whole message is kept, which the next line turns into "0".
        const std::string count = std::string(c.count).substr(0, std::string(c.count).find(' '));
        EXPECT_EQ(marked("quillmere-find"), count == "見つかりません" ? "0" : count)
            << "every match is marked";
    }

    // The current match is selected and marked apart; the steps wrap round.
    auto selected = [&] { return web.evaluate("getSelection().toString()"); };
    // The matches run ｶﾞｲﾄﾞ, ガイド, がいど in page order. Two steps from ガイド pass がいど and wrap to the
    // first, and one step back wraps to がいど, where the page is then changed.
    bar.entry().set_text("ｶﾞｲﾄﾞ");
    ASSERT_TRUE(qmtest::run_until([&] { return selected() == "ｶﾞｲﾄﾞ"; })) << selected();
    EXPECT_EQ(marked("quillmere-find-current"), "1");
    bar.find_next();
    EXPECT_TRUE(qmtest::run_until([&] { return selected() == "ガイド"; })) << selected();
    bar.find_next();
    bar.find_next();
    EXPECT_TRUE(qmtest::run_until([&] { return selected() == "ｶﾞｲﾄﾞ"; })) << "wraps round";
    bar.find_previous();
    EXPECT_TRUE(qmtest::run_until([&] { return selected() == "がいど"; })) << selected();
    // A page changed meanwhile is searched again, from the current match on.
    web.evaluate("document.querySelector('pre').append('ｶﾞｲﾄﾞ'); 0");
    bar.find_next();
    EXPECT_TRUE(qmtest::run_until([&] { return bar.count_text() == "4 件"; })) << bar.count_text();
    // append() adds a text node of its own after the old one. The focus node's whole text being
    // ｶﾞｲﾄﾞ therefore shows that the added match is the selected one, not the equal text in the
    // second line.
    EXPECT_EQ(web.evaluate("getSelection().focusNode.textContent"), "ｶﾞｲﾄﾞ") << "the new one";

    // Closing the bar must take away both highlights, the one for the matches and the one for the
    // current match.
    bar.close();
    EXPECT_TRUE(qmtest::run_until([&] { return marked("quillmere-find") == "0"; }));
    EXPECT_EQ(marked("quillmere-find-current"), "0");

    // Coloured code: a match runs across the colours of a line, never from one line into the next.
    write_file(dir / "main.c", "int main(void);\nreturn 0;\n");
    show(dir / "main.c");
    web.browser.open_find_bar();
    // In coloured code these words may lie in different elements, so the match has to span them.
    // The next needle joins the end of one line to the start of the following one and must find
    // nothing.
    bar.entry().set_text("int main");
    EXPECT_TRUE(qmtest::run_until([&] { return bar.count_text() == "1 件"; })) << bar.count_text();
    bar.entry().set_text(";return");
    EXPECT_TRUE(qmtest::run_until([&] { return bar.count_text() == "見つかりません"; }))
        << bar.count_text();

    // The open bar searches each page that comes anew.
    bar.entry().set_text("ＡＢＣ");
    ASSERT_TRUE(qmtest::run_until([&] { return bar.count_text() == "見つかりません"; }));
    // The entry is not touched after this load: the count of 3 comes from the bar repeating its
    // search on the new page.
    show(dir / "mixed.txt");
    EXPECT_TRUE(qmtest::run_until([&] { return bar.count_text() == "3 件"; })) << bar.count_text();
    EXPECT_EQ(marked("quillmere-find"), "3");
}

// The engine paints highlights at a cost that grows with their number: past a few hundred, the
// marks are those near the view, and they follow it.
TEST_F(MadePagesE2E, FindMarksTheMatchesNearTheViewOfALongPageAndSaysWhenThereAreTooMany) {
    std::string text;
    // Each line has the word twice, in half and full width, so 1000 lines give 2000 matches.
    for (int i = 0; i < 1000; ++i) text += "行 " + std::to_string(i) + ": ﾃﾞｰﾀ と データ\n";
    write_file(dir / "long.txt", text);
    show(dir / "long.txt");
    web.browser.open_find_bar();
    qm::FindBar& bar = web.browser.find_bar();
    bar.entry().set_text("データ");
    ASSERT_TRUE(qmtest::run_until([&] { return bar.count_text() == "2000 件"; }))
        << bar.count_text();
    // Where the first and the last mark start, as a share of the text.
    auto marks = [&] {
        // Reports which half of the text the first and the last mark fall in. The offsets are
        // sorted first, as a highlight's ranges need not come in page order. With no marks, &&
        // yields 0 and the result matches none of the expected words.
        return in_find_world(
            "(() => { const marks = [...CSS.highlights.get('quillmere-find')]"
            ".map((range) => range.startOffset).sort((a, b) => a - b);"
            "const size = document.querySelector('pre').textContent.length;"
            "return marks.length && (marks[0] / size < 0.5 ? 'top' : 'bottom') + ' ' +"
            "(marks[marks.length - 1] / size < 0.5 ? 'top' : 'bottom'); })()");
    };
    EXPECT_EQ(marks(), "top top");
    web.evaluate("window.scrollTo(0, document.body.scrollHeight); 0");
    EXPECT_TRUE(qmtest::run_until([&] { return marks() == "bottom bottom"; })) << marks();

    // One match more than the limit: 10,001 letters must be reported as "10000 件以上", ten thousand
    // or more. The needle is a capital, so case is folded here too.
    write_file(dir / "many.txt", std::string(10001, 'x'));
    show(dir / "many.txt");
    bar.entry().set_text("X");
    EXPECT_TRUE(qmtest::run_until([&] { return bar.count_text() == "10000 件以上"; }))
        << bar.count_text();
}

TEST_F(MadePagesE2E, AnEncodingChosenByHandHoldsForItsFile) {
    write_file(dir / "note.txt", encode(kJapanese, "EUC-JP"));
    write_file(dir / "other.txt", kJapanese);
    write_file(dir / "page.html",
               "<!DOCTYPE html><title>t</title><p>" + encode("日本語のページです。", "SHIFT_JIS"));
    show(dir / "note.txt");
    // Chooses an encoding for the page on view and waits for the document that follows. The count
    // is taken first, as the choice itself starts the reload. It returns nothing, which
    // ASSERT_TRUE requires of the function it is used in.
    auto reshow = [&](const std::string& encoding) {
        const std::size_t before = web.of("Finished").size();
        web.browser.choose_encoding(encoding);
        ASSERT_TRUE(web.wait_for_documents(before + 1));
        EXPECT_EQ(web.browser.location(), dir / "note.txt");
    };
    // EUC-JP bytes read as Shift_JIS give wrong characters, so a text that differs from the
    // original proves that the choice was obeyed over what the bytes suggest.
    reshow("SHIFT_JIS");
    EXPECT_NE(text_of("pre"), kJapanese);
    EXPECT_EQ(web.evaluate("document.body.dataset.encoding"), "SHIFT_JIS");
    show(dir / "other.txt");
    EXPECT_EQ(text_of("pre"), kJapanese) << "another file is read in its own encoding";
    show(dir / "note.txt");
    EXPECT_EQ(web.evaluate("document.body.dataset.encoding"), "SHIFT_JIS") << "the choice holds";
    // An empty name drops the choice, and the file is read in its detected encoding again.
    reshow("");
    EXPECT_EQ(text_of("pre"), kJapanese);

    // A page the engine shows is read again by the engine, in the encoding chosen.
    show(dir / "page.html");
    const std::size_t before = web.of("Finished").size();
    // The page declares no charset, so the chosen encoding is what makes its Shift_JIS paragraph
    // readable.
    web.browser.choose_encoding("SHIFT_JIS");
    ASSERT_TRUE(web.wait_for_documents(before + 1));
    EXPECT_EQ(text_of("p"), "日本語のページです。");
    show(dir / "other.txt");
    EXPECT_EQ(text_of("pre"), kJapanese) << "the engine's encoding is not ours";
}

// One second of silence: 8 kHz, 16-bit, mono.
std::string wav_file() {
    // The low `bytes` bytes of a number, lowest first, as WAV files store them: 16000 is 0x3E80,
    // so in four bytes it becomes 80 3E 00 00.
    auto le = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    // 8000 samples of two bytes each, one second of sound.
    const std::uint32_t data = 16000;
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 8 + 16 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples. The format fields are PCM, one
    // channel, 8000 samples and 16000 bytes a second, 2 bytes a sample, 16 bits.
    return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
           le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4) + std::string(data, '\0');
}

// A second of a moving test picture, encoded by `encoder` (a GStreamer pipeline's tail that ends
// in a muxer), written by GStreamer's own tools (scripts/setup).
void write_clip(const std::string& path, const std::string& encoder) {
    // 15 pictures at 15 a second last one second, the duration the test reads back, and the width
    // of 160 is checked there too. The path goes in unquoted, so it must hold no space or quote.
    const std::string command =
        "gst-launch-1.0 -q videotestsrc num-buffers=15 pattern=ball ! "
        "video/x-raw,format=I420,width=160,height=120,framerate=15/1 ! " +
        encoder + " ! filesink location=" + path;
    gint status = -1;
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr));
    // Starting the tool is not enough: a missing plugin or a failed encoding shows in its exit
    // status, checked here.
    ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << command;
}

// The status line a GET of `url` is answered with, asked as the engine would ask.
std::string status_of(const std::string& url) {
    // Finds the slash after the host by starting past the seven characters of the scheme. With a
    // host and port of 14 characters it is at 21: the first 21 characters are what to connect to,
    // substr(7, 14) is the Host header, and the rest is the path.
    const std::size_t path = url.find('/', std::string("http://").size());
    auto client = qm::GObjectRef<GSocketClient>::adopt(g_socket_client_new());
    auto connection = qm::GObjectRef<GSocketConnection>::adopt(g_socket_client_connect_to_uri(
        client.get(), url.substr(0, path).c_str(), 80, nullptr, nullptr));
    if (!connection) return "no connection";
    const std::string request =
        "GET " + url.substr(path) + " HTTP/1.1\r\nHost: " + url.substr(7, path - 7) + "\r\n\r\n";
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection.get())),
                              request.data(), request.size(), nullptr, nullptr, nullptr);
    // Zero-filled and read one byte short of its size, so the answer is terminated however much
    // arrives. If nothing is read, the result is an empty string.
    char answer[256] = {};
    g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(connection.get())), answer,
                        sizeof answer - 1, nullptr, nullptr);
    const std::string text = answer;
    return text.substr(0, text.find("\r\n"));
}

// The sandboxed web process cannot read the person's files: the program serves the one shown to
// the player, which waits for the person to start it.
TEST_F(MadePagesE2E, LocalAudioAndVideoShowAPlayerThatPlaysOnlyWhenStarted) {
    write_file(dir / "音.wav", wav_file());
    write_clip(dir / "clip.webm", "vp8enc ! webmmux");
    write_clip(dir / "clip.mp4", "openh264enc ! h264parse ! mp4mux");
    // First a web page, which the engine may have shown in another web process than the file's.
    write_file(dir / "page.html", "<!DOCTYPE html><title>web</title>");
    // Serves the web page over HTTP for this test alone; the media files below go through the
    // program's own serving.
    qm::MediaServer web_server;
    ASSERT_TRUE(web.load(web_server.serve(dir / "page.html", "text/html")));
    EXPECT_EQ(web.evaluate("document.title"), "web");

    const struct {
        const char* file;
        const char* element;
    } cases[] = {{"音.wav", "audio"}, {"clip.webm", "video"}, {"clip.mp4", "video"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        show(dir / c.file);
        const std::string player = std::string("document.querySelector('") + c.element + "')";
        EXPECT_EQ(web.evaluate(player + ".controls"), "true");
        // The duration is not a number until the metadata has been read, so the checks below must
        // wait for it.
        ASSERT_TRUE(qmtest::run_until([&] {
            return web.evaluate(player + ".readyState >= HTMLMediaElement.HAVE_METADATA") == "true";
        })) << web.evaluate(player + ".error ? " + player + ".error.message : 'no error'");
        // Rounded to one decimal, since a container may store a length slightly off a full second.
        EXPECT_EQ(web.evaluate(player + ".duration.toFixed(1)"), "1.0");
        EXPECT_EQ(web.evaluate(player + ".paused"), "true");
        EXPECT_EQ(web.evaluate(player + ".currentTime"), "0");

        // Started by script in place of the person's click. The position passing 0.2 seconds shows
        // that the file is really decoded and played, not just opened.
        web.evaluate(player + ".play(); 0");
        EXPECT_TRUE(qmtest::run_until([&] {
            return web.evaluate(player + ".currentTime > 0.2") == "true";
        })) << web.evaluate(player + ".error ? " + player + ".error.message : 'no error'");
        if (std::string(c.element) == "video") {
            EXPECT_EQ(web.evaluate(player + ".videoWidth"), "160");
        }
    }

    // The address the first file was played from is refused once another file is shown.
    show(dir / "音.wav");
    // The address is taken from the player and asked for from outside the engine, so the answers
    // show what the server itself does as the page changes.
    const std::string first = web.evaluate("document.querySelector('audio').src");
    EXPECT_EQ(status_of(first), "HTTP/1.1 200 OK") << first;
    show(dir / "clip.webm");
    EXPECT_EQ(status_of(first), "HTTP/1.1 404 Not Found") << first;
    const std::string second = web.evaluate("document.querySelector('video').src");
    EXPECT_EQ(status_of(second), "HTTP/1.1 200 OK") << second;
    write_file(dir / "note.txt", "text\n");
    // A text file needs no player, yet showing it must still withdraw the address of the clip
    // before it.
    show(dir / "note.txt");
    EXPECT_EQ(status_of(second), "HTTP/1.1 404 Not Found")
        << "nor while another kind of file shows";
}

}  // namespace

namespace {

// Whether the page's text is drawn light, as on a dark background.
bool light_text(const std::string& rgb) {
    // Light means that the three parts add up to more than 480, an average above 160: rgb(230,
    // 230, 230) gives 690 and is light, rgb(34, 34, 34) gives 102 and is not. A colour in another
    // form, such as rgba(), does not parse and counts as not light.
    int r = 0, g = 0, b = 0;
    return std::sscanf(rgb.c_str(), "rgb(%d, %d, %d)", &r, &g, &b) == 3 && r + g + b > 3 * 160;
}

}  // namespace

// Under a dark theme the engine tells the page, and each page the program makes turns dark with
// it: text, a file it cannot show, and a load that failed.
TEST_F(MadePagesE2E, TheMadePagesFollowTheThemesDarkPreference) {
    write_file(dir / "note.txt", "本文\n");
    // The length is given because the third byte is zero, where a plain C string would end.
    write_file(dir / "data.bin", std::string("\x01\x02\x00\xff", 4));
    auto settings = Gtk::Settings::get_default();
    for (bool dark : {false, true}) {
        settings->property_gtk_application_prefer_dark_theme() = dark;
        // missing.txt is not created, so loading it brings up the page for a failed load. Each
        // page is loaded anew after the theme is set, once light and once dark.
        for (const std::string& path : {dir / "note.txt", dir / "data.bin", dir / "missing.txt"}) {
            SCOPED_TRACE(path + (dark ? " dark" : " light"));
            ASSERT_TRUE(web.load(path));
            EXPECT_EQ(web.evaluate("matchMedia('(prefers-color-scheme: dark)').matches"),
                      dark ? "true" : "false");
            const std::string colour = web.evaluate("getComputedStyle(document.body).color");
            EXPECT_EQ(light_text(colour), dark) << colour;
        }
    }
    // The settings object is shared by the whole process, so the preference is put back for the
    // tests that run after this one.
    settings->property_gtk_application_prefer_dark_theme() = false;
}
