// Files that would act when shown, on the real engine: an SVG picture's scripts, a note's raw
// HTML, a page that prints and reloads itself. Each is shown, and does nothing of what it asks.
#include "BrowserHarness.h"
#include "RecordingServer.h"

#include "support/ModalAnswers.h"

#include <gdkmm/pixbuf.h>
#include <gtk/gtkunixprint.h>

using qmtest::BrowserHarness;
using qmtest::RecordingServer;
using qmtest::TempDir;
using qmtest::write_file;

namespace {

class MadePageSafetyE2E : public ::testing::Test {
protected:
    void show(const std::string& path) {
        ASSERT_TRUE(web.load(path));
        EXPECT_EQ(web.browser.location(), path);
    }
    std::string title() {
        const gchar* title = webkit_web_view_get_title(web.browser.view());
        return title ? title : "";
    }
    // Waits until every picture of the page has loaded or failed, and says how wide each is.
    std::string picture_widths() {
        EXPECT_TRUE(qmtest::run_until(
            [&] { return web.evaluate("[...document.images].every(i => i.complete)") == "true"; }));
        return web.evaluate("[...document.images].map(i => i.naturalWidth).join(' ')");
    }
    TempDir dir;
    RecordingServer server;
    BrowserHarness web;
};

// A picture's scripts, in its elements and its attributes, never run: it is shown as a picture,
// at its own size, under its own address.
TEST_F(MadePageSafetyE2E, AnSvgIsShownAsAPictureAndRunsNoScript) {
    write_file(dir / "drawing.svg",
               "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80' "
               "onload=\"document.title='onload ran'\">"
               "<script>document.title = 'script ran'; fetch('" +
                   server.root() +
                   "/beacon', {mode: 'no-cors'});</script>"
                   "<rect width='120' height='80' fill='#c00'/></svg>");
    show(dir / "drawing.svg");
    EXPECT_EQ(picture_widths(), "120");
    EXPECT_EQ(title(), "drawing.svg");
    EXPECT_EQ(web.evaluate("document.scripts.length"), "0");
    EXPECT_EQ(server.requests(), std::vector<std::string>{});
}

// A note's raw HTML can neither steer the pane, load, submit nor style: it stays on the note,
// nothing is asked of the server, and a copy of the program's bar is plain text; what rendered
// notes keep (folding sections, keys, tables, pictures) is there.
TEST_F(MadePageSafetyE2E, ANotesRawHtmlDoesNothingButShow) {
    auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 16, 12);
    picture->save(dir / "pic.png", "png");
    const std::string server_root = server.root();
    write_file(dir / "note.md",
               "<meta http-equiv=\"refresh\" content=\"0; url=file:///etc/passwd\">\n"
               "<base href=\"" +
                   server_root +
                   "/\">\n\n"
                   "<style>.fake { position: fixed; top: 0; left: 0; right: 0; "
                   "background: #fff8c5; }</style>\n\n"
                   "<div class=\"bar fake\" style=\"position: fixed; top: 0\">先頭 1 KB を表示し"
                   "ています<a href=\"" +
                   server_root +
                   "/bar\">すべて表示</a></div>\n\n"
                   "<form action=\"" +
                   server_root +
                   "/form\" method=\"post\"><input name=\"a\" value=\"b\">"
                   "<button>送る</button></form>\n\n"
                   "<script>document.title = 'script ran'; fetch('" +
                   server_root +
                   "/script')</script>\n\n"
                   "<img src=\"missing.png\" onerror=\"document.title = 'onerror ran'\">\n\n"
                   "<details><summary>続き</summary>\n\n"
                   "| キー | 意味 |\n|---|---|\n| <kbd>Ctrl</kbd> | x<sup>2</sup> |\n\n"
                   "</details>\n\n![図](pic.png)\n");
    show(dir / "note.md");
    EXPECT_EQ(picture_widths(), "0 16") << "the note's own picture, from its folder";
    EXPECT_EQ(title(), "note.md");
    EXPECT_EQ(web.browser.location(), dir / "note.md");
    EXPECT_EQ(web.evaluate("document.querySelectorAll('article meta, base, article style, form, "
                           "input, button, script, [onerror], [style]').length"),
              "0");
    EXPECT_EQ(web.evaluate("document.querySelectorAll('.bar').length"), "0");
    EXPECT_EQ(web.evaluate("[...document.querySelectorAll('article *')].filter(e => "
                           "getComputedStyle(e).position != 'static').length"),
              "0")
        << "nothing placed over the page";
    EXPECT_EQ(web.evaluate("document.querySelector('article a').href"), server_root + "/bar")
        << "a link the person may follow, resolved against the note's folder, not a base";
    EXPECT_EQ(web.evaluate("['details summary', 'td kbd', 'td sup', 'th'].map(s => "
                           "document.querySelector(s) ? 'ok' : s).join(' ')"),
              "ok ok ok ok");
    EXPECT_EQ(server.requests(), std::vector<std::string>{});
}

// A page that prints and reloads itself raises one print dialog, not one per reload; the
// person's own load of it gives it its print again.
TEST_F(MadePageSafetyE2E, APageThatReloadsItselfPrintsOnce) {
    int printDialogs = 0;
    qmtest::answer_modal_windows({}, [&](Gtk::Dialog& dialog) {
        if (GTK_IS_PRINT_UNIX_DIALOG(dialog.gobj())) ++printDialogs;
        dialog.response(Gtk::RESPONSE_CANCEL);
    });
    write_file(dir / "printing.html",
               "<script>var n = +(sessionStorage.n || 0) + 1; sessionStorage.n = n; print();"
               "document.title = 'printed ' + n;"
               "if (n % 5) setTimeout(() => location.reload(), 100)</script>");
    show(dir / "printing.html");
    ASSERT_TRUE(qmtest::run_until([&] { return title() == "printed 5"; }));
    ASSERT_TRUE(qmtest::run_until([&] { return printDialogs > 0; }));
    EXPECT_EQ(printDialogs, 1) << "over five reloads";

    show(dir / "printing.html");
    ASSERT_TRUE(qmtest::run_until([&] { return title() == "printed 10"; }));
    ASSERT_TRUE(qmtest::run_until([&] { return printDialogs > 1; }));
    EXPECT_EQ(printDialogs, 2) << "the person's load prints once more";
    qmtest::stop_answering_modal_windows();
}

// While a print dialog is open, the person's own, a page's print raises no second one, then or
// later; once it is closed, the page may print once.
TEST_F(MadePageSafetyE2E, APageRaisesNoPrintDialogWhileOneIsOpen) {
    std::vector<std::string> shownOver;  // the page's title as each print dialog came
    qmtest::answer_modal_windows({}, [&](Gtk::Dialog& dialog) {
        if (!GTK_IS_PRINT_UNIX_DIALOG(dialog.gobj())) return;
        shownOver.push_back(title());
        if (shownOver.size() == 1) {
            web.evaluate("ask(1); 0");
            web.evaluate("0");  // time for a print the first one would have run
        }
        dialog.response(Gtk::RESPONSE_CANCEL);
    });
    write_file(dir / "printing.html",
               "<title>loaded</title><script>function ask(k) { document.title = 'asking ' + k;"
               "print() }</script>");
    show(dir / "printing.html");
    web.browser.print();
    web.evaluate("ask(2); 0");
    ASSERT_TRUE(qmtest::run_until([&] { return shownOver.size() >= 2; }));
    EXPECT_EQ(shownOver, (std::vector<std::string>{"loaded", "asking 2"}));
    qmtest::stop_answering_modal_windows();
}

}  // namespace
