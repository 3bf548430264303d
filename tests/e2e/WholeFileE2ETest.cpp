// The whole of a local file in the pane, on the real engine and widgets: the end of a large
// log at once, following it as it grows, its own text and its bytes as hex.
#include "BrowserHarness.h"

#include "browser/wholefile/ViewAsBar.h"
#include "browser/wholefile/WholeFileView.h"
#include "support/GuiEvents.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/clipboard.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using qm::ViewAs;
using qmtest::BrowserHarness;
using qmtest::TempDir;
using qmtest::write_file;

namespace {

// Each test writes its file into a temporary directory, loads it through the shared harness, acts
// on it with synthetic keys, drags, button calls or direct calls, and then reads back the rows,
// the mode and the chosen text. GoogleTest builds a new fixture for every test, so no file or view
// state carries over. Rows arrive after the view shows, so a test polls with run_until before it
// relies on them.
class WholeFileE2E : public ::testing::Test {
protected:
    // ASSERT macros return without a value, so this has to be void. A failure leaves only this
    // helper, and the calling test runs on.
    void show(const std::string& path) {
        ASSERT_TRUE(web.load(path));
        ASSERT_EQ(web.browser.location(), path);
    }
    Gtk::Window& window() {
        return *dynamic_cast<Gtk::Window*>(web.browser.widget().get_toplevel());
    }
    qm::WholeFileView& whole() { return web.browser.whole_file_view(); }
    // An empty view gives an empty string, so a polling condition can call this before the first
    // rows arrive and simply not match yet.
    std::string last_row() {
        const auto rows = whole().shown_rows();
        return rows.empty() ? std::string() : rows.back();
    }
    bool last_row_is(const std::string& wanted) {
        return qmtest::run_until([&] { return last_row() == wanted; });
    }
    // Members are destroyed in reverse order, so with the directory declared first the browser is
    // gone before its files are.
    TempDir dir;
    BrowserHarness web;
};

// A press, a drag and a release of the first button over `widget`, from row `from` to `to`.
void drag_rows(Gtk::Widget& widget, int row_height, int from, int to) {
    // The widget must be realized by now, since its GDK window is the target of every event.
    GdkWindow* window = widget.get_window()->gobj();
    GdkDevice* pointer =
        gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    const auto send = [&](GdkEventType type, int row, guint state) {
        GdkEvent* event = gdk_event_new(type);
        // Aims at the middle of the row, clear of its edges: row 2 at a height of 20 gives 2 * 20
        // + 10 = 50.
        const double y = row * row_height + row_height / 2.0;
        if (type == GDK_MOTION_NOTIFY) {
            // gdk_event_free drops the event's reference to its window, so each event takes one of
            // its own here.
            event->motion.window = GDK_WINDOW(g_object_ref(window));
            event->motion.x = 40;
            event->motion.y = y;
            event->motion.state = state;
        } else {
            event->button.window = GDK_WINDOW(g_object_ref(window));
            event->button.x = 40;
            event->button.y = y;
            event->button.button = 1;
            event->button.state = state;
        }
        gdk_event_set_device(event, pointer);
        gtk_main_do_event(event);
        gdk_event_free(event);
    };
    // GDK's state holds the buttons as they were just before the event. The press therefore
    // carries none, while the motion and the release carry button 1.
    send(GDK_BUTTON_PRESS, from, 0);
    send(GDK_MOTION_NOTIFY, to, GDK_BUTTON1_MASK);
    send(GDK_BUTTON_RELEASE, to, GDK_BUTTON1_MASK);
}

// A log large enough that its page shows only its head.
std::string write_log(const std::string& path, std::size_t size) {
    // The size is a lower bound: writing stops after the first line that reaches it, and the
    // closing line comes on top. The return value is the last numbered line with its newline, not
    // "the last line".
    std::ofstream out(path, std::ios::binary);
    std::string line;
    std::size_t written = 0;
    for (int i = 1; written < size; ++i) {
        line = "2027-01-03 12:00:00 INFO request " + std::to_string(i) + " handled\n";
        out << line;
        written += line.size();
    }
    out << "the last line\n";
    return line;
}

TEST_F(WholeFileE2E, CtrlEndAndTheBarsEndShowTheLastLinesOfALargeLog) {
    write_log(dir / "big.log", 32 << 20);
    show(dir / "big.log");
    ASSERT_TRUE(web.browser.view_as_bar().get_visible()) << "every local file has the bar";
    EXPECT_EQ(web.browser.viewing_as(), ViewAs::standard);
    ASSERT_TRUE(qmtest::make_active(window()));
    // Keys go to the focused widget, so the page must have the focus for Ctrl+End to start from
    // there and bring up the whole file.
    gtk_widget_grab_focus(GTK_WIDGET(web.browser.view()));
    qmtest::send_key(window(), GDK_KEY_End, GDK_CONTROL_MASK);
    ASSERT_TRUE(qmtest::run_until([&] { return whole().get_visible(); }));
    EXPECT_EQ(web.browser.viewing_as(), ViewAs::text);
    // The last line stands at the bottom, numbered once the lines are counted.
    ASSERT_TRUE(qmtest::run_until([&] { return last_row().ends_with(" the last line"); }))
        << last_row();
    EXPECT_EQ(web.browser.location(), dir / "big.log");

    // Home, and the bar's "末尾へ" again; Ctrl+U goes back to the file's page.
    qmtest::send_key(window(), GDK_KEY_Home, GDK_CONTROL_MASK);
    EXPECT_TRUE(qmtest::run_until([&] {
        const auto rows = whole().shown_rows();
        return !rows.empty() && rows.front().ends_with("request 1 handled");
    })) << last_row();
    web.browser.view_as_bar().end_button().clicked();
    EXPECT_TRUE(qmtest::run_until([&] { return last_row().ends_with(" the last line"); }))
        << last_row();
    qmtest::send_key(window(), GDK_KEY_u, GDK_CONTROL_MASK);
    EXPECT_EQ(web.browser.viewing_as(), ViewAs::standard);
    EXPECT_FALSE(whole().get_visible());
}

TEST_F(WholeFileE2E, FollowingShowsAppendedLinesAndAReplacedFileStartsAtItsHead) {
    const std::string path = dir / "growing.log";
    write_log(path, 1 << 20);
    show(path);
    // Following is switched on from the standard page, and the next check does not wait, so the
    // button itself must bring up the whole file.
    web.browser.view_as_bar().follow_button().set_active(true);
    ASSERT_TRUE(whole().get_visible());
    ASSERT_TRUE(qmtest::run_until([&] { return last_row().ends_with(" the last line"); }));
    {
        // The inner scope closes the stream, so the line is flushed to the file before the wait
        // begins.
        std::ofstream out(path, std::ios::app);
        out << "an appended line\n";
    }
    EXPECT_TRUE(qmtest::run_until([&] { return last_row().ends_with(" an appended line"); }))
        << last_row();
    EXPECT_TRUE(whole().following());

    write_file(dir / "new.log", "a new head\nof a new log\n");
    // The rename puts a different file under the same path in one step. The view has to notice
    // that and number from 1 again, not go on from its old position.
    std::filesystem::rename(dir / "new.log", path);
    EXPECT_TRUE(qmtest::run_until([&] {
        const auto rows = whole().shown_rows();
        return !rows.empty() && rows.front() == "1 a new head";
    })) << last_row();
}

TEST_F(WholeFileE2E, AFileNoViewerKnowsOpensAsHexUnderItsFacts) {
    // The length is given because the bytes hold NULs, at which a plain C string would end. The
    // literal is split after \x7f because the E would otherwise be read as another hex digit. The
    // 16 header bytes and 11 of text make 27, so two rows.
    std::string bytes(
        "\x7f"
        "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0"
        "binary tail",
        27);
    write_file(dir / "program.bin", bytes);
    show(dir / "program.bin");
    ASSERT_TRUE(qmtest::run_until([&] { return whole().get_visible(); }));
    EXPECT_EQ(web.browser.viewing_as(), ViewAs::hex);
    // The rows are read off the main thread, after the view shows.
    ASSERT_TRUE(qmtest::run_until([&] { return whole().shown_rows().size() == 2; }));
    const auto rows = whole().shown_rows();
    EXPECT_EQ(rows[0],
              "00000000  7f 45 4c 46 02 01 01 00  00 00 00 00 00 00 00 00  .ELF............");
    EXPECT_TRUE(rows[1].ends_with("  binary tail")) << rows[1];

    // Its own bytes as text are a choice away; so is the page naming it.
    web.browser.view_as_bar().button(ViewAs::text).set_active(true);
    EXPECT_EQ(whole().mode(), qm::WholeFileMode::text);
    web.browser.view_as_bar().button(ViewAs::standard).set_active(true);
    EXPECT_FALSE(whole().get_visible());
}

TEST_F(WholeFileE2E, CtrlUShowsAPagesOwnSourceAndGoesBack) {
    write_file(dir / "page.html", "<!doctype html>\n<h1>見出し</h1><p>本文</p>\n");
    show(dir / "page.html");
    // Reading the heading through the DOM shows that the page was rendered, so the tags seen later
    // come from the source view.
    EXPECT_EQ(web.evaluate("document.querySelector('h1').innerText"), "見出し");
    ASSERT_TRUE(qmtest::make_active(window()));
    gtk_widget_grab_focus(GTK_WIDGET(web.browser.view()));
    qmtest::send_key(window(), GDK_KEY_u, GDK_CONTROL_MASK);
    ASSERT_EQ(web.browser.viewing_as(), ViewAs::text);
    ASSERT_TRUE(qmtest::run_until([&] { return whole().shown_rows().size() == 2; }));
    EXPECT_EQ(whole().shown_rows()[1], "2 <h1>見出し</h1><p>本文</p>");
    qmtest::send_key(window(), GDK_KEY_u, GDK_CONTROL_MASK);
    EXPECT_EQ(web.browser.viewing_as(), ViewAs::standard);
    EXPECT_FALSE(whole().get_visible());
    EXPECT_EQ(web.browser.location(), dir / "page.html");
}

TEST_F(WholeFileE2E, CodeKeepsItsColoursAndLineNumbersInItsWholeText) {
    std::string code = "// a comment\n";
    for (int i = 0; code.size() < (600 << 10); ++i)
        code += "int value_" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    write_file(dir / "long.c", code);
    show(dir / "long.c");
    // The trailing 0 gives the script a plain number as its result, as click() returns undefined.
    web.evaluate("document.querySelector('.bar a').click(); 0");
    ASSERT_TRUE(qmtest::run_until([&] { return whole().get_visible(); }));
    ASSERT_TRUE(qmtest::run_until([&] {
        return !whole().shown_rows().empty() && whole().shown_rows()[0] == "1 // a comment";
    }));
    whole().go_to_end();
    ASSERT_FALSE(whole().shown_colours().empty());
    const auto& last = whole().shown_colours().back();
    ASSERT_FALSE(last.empty()) << "the keyword and the number are coloured";
    // Spans count from the start of the line's own text, not from the number shown before it, and
    // the end is exclusive: 0 to 3 covers "int".
    EXPECT_EQ(last.front().start, 0u);
    EXPECT_EQ(last.front().end, 3u) << "int";
    EXPECT_TRUE(last.front().coloured);
}

TEST_F(WholeFileE2E, RowsChosenWithTheMouseAreCopiedAsTheyRead) {
    write_file(dir / "small.log", "first\nsecond\r\nthird\nfourth\n");
    // 2 + 20 bytes fill one row of 16 and leave six letters for the row at offset 0x10.
    write_file(dir / "data.bin", std::string("\x01\x02", 2) + std::string(20, 'A'));
    show(dir / "small.log");
    web.browser.view_as(ViewAs::text);
    ASSERT_TRUE(qmtest::make_active(window()));
    ASSERT_TRUE(qmtest::run_until([&] { return whole().shown_rows().size() == 4; }));
    const auto rows_at = [&](int from, int to) {
        // The pointer reaches the view once it is on screen, its window over the page mapped.
        EXPECT_TRUE(qmtest::run_until(
            [&] { return gdk_window_is_viewable(whole().area().get_window()->gobj()); }));
        const int height = whole().row_height();
        drag_rows(whole().area(), height, from, to);
        return whole().chosen_text();
    };
    // Both ends of the drag are included, rows count from 0, and the line numbers and the carriage
    // return after "second" stay out of the copy.
    EXPECT_EQ(rows_at(1, 2), "second\nthird\n");
    qmtest::send_key(window(), GDK_KEY_c, GDK_CONTROL_MASK);
    EXPECT_TRUE(qmtest::run_until(
        [&] { return Gtk::Clipboard::get()->wait_for_text() == "second\nthird\n"; }));
    EXPECT_EQ(rows_at(3, 0), "first\nsecond\nthird\nfourth\n") << "upwards too";

    show(dir / "data.bin");
    ASSERT_EQ(web.browser.viewing_as(), ViewAs::hex);
    ASSERT_TRUE(qmtest::run_until([&] { return whole().shown_rows().size() == 2; }));
    EXPECT_EQ(rows_at(1, 1),
              "00000010  41 41 41 41 41 41                                 AAAAAA\n");
}

TEST_F(WholeFileE2E, FindingSearchesTheWholeFileCountsAndJumps) {
    const std::string path = dir / "big.log";
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += i % 50000 == 7 ? "a rare WORD here\n" : "common line " + std::to_string(i) + "\n";
    write_file(path, text);
    show(path);
    web.browser.view_as(ViewAs::text);
    web.browser.open_find_bar();
    // The lower-case query has to find "rare WORD", so the search ignores case.
    whole().find_entry().set_text("rare word");
    ASSERT_TRUE(qmtest::run_until([&] { return whole().find_count_text() == "1 / 4 件"; }))
        << whole().find_count_text();
    whole().find_next(false);
    EXPECT_EQ(whole().find_count_text(), "2 / 4 件");
    // The jump only has to bring the match into view, so any row may hold it.
    const auto rows = whole().shown_rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "50008 a rare WORD here"), rows.end());
}

}  // namespace
