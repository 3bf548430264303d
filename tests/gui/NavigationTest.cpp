/*
 * Drives the main window's address box, history list and browsing commands against a fake engine,
 * and checks what reaches the engine and what the window shows in return. Control runs both ways:
 * a test clicks, types or picks and then reads the fake's recorded calls, or it raises an engine
 * event and then reads the widgets. The record is shared by everything a test does, so
 * clear_calls() comes just before the step to be measured, once show() and any preparing
 * navigations are done. Effects that arrive through the main loop are awaited with run_until.
 */
#include "MainWindowFixture.h"

#include "support/GuiEvents.h"
#include "support/ModalAnswers.h"
#include "widgets/Modal.h"

#include <filesystem>

using namespace qmtest;
using Method = qm::FakeBrowser::Method;

namespace {

class Navigation : public MainWindowTest {
protected:
    // Reads the first column of the drop-down's model from the top row down, so index 0 is the
    // most recent location and the indexes match those given to set_active().
    std::vector<std::string> history() {
        std::vector<std::string> items;
        auto model = window->tool_bar().address_box.get_model();
        for (const auto& row : model->children()) {
            Glib::ustring text;
            row.get_value(0, text);
            items.push_back(text);
        }
        return items;
    }
    void complete(const std::string& url) { browser().complete_navigation(url); }
};

TEST_F(Navigation, GoingToTheBoxsTextTrimsBlanksAndKeepsTheBox) {
    // Spaces, tabs and line ends are trimmed, but the bytes E3 80 80, the UTF-8 ideographic space,
    // are kept at both ends. Those literals are split before "a" because a hex escape takes every
    // hex digit that follows, and "a" is one.
    struct Case {
        std::string box, address;
    } cases[] = {
        {"", "about:blank"},
        {"   \t ", "about:blank"},
        {"  /tmp/page.htm\t", "/tmp/page.htm"},
        {" \t\xE3\x80\x80"
         "a b\xE3\x80\x80 \r\n",
         "\xE3\x80\x80"
         "a b\xE3\x80\x80"},
        {"javascript:void(0)", "javascript:void(0)"},
    };
    qm::MainWindow& f = show();
    for (const Case& c : cases) {
        browser().clear_calls();
        f.tool_bar().address_box.get_entry()->set_text(c.box);
        f.tool_bar().go_button.clicked();
        EXPECT_EQ(browser().navigations(), std::vector<std::string>{c.address});
        EXPECT_EQ(f.tool_bar().address_box.get_entry_text(), c.box) << "the box keeps its text";
        // Going also hands the focus to the page, which is why the key test below has to put it
        // back in the box.
        ASSERT_FALSE(browser().calls_of(Method::grab_focus).empty());
    }
}

TEST_F(Navigation, EnterWithAnyModifierGoesOtherKeysDoNot) {
    qm::MainWindow& f = show();
    f.tool_bar().address_box.get_entry()->set_text("/tmp/x.htm");
    f.tool_bar().address_box.get_entry()->grab_focus();
    browser().clear_calls();
    // Each Return moves the focus away from the box, so it is grabbed again before the next key.
    // Three Returns and one keypad Enter make the four navigations expected.
    for (guint state : {0u, unsigned(GDK_SHIFT_MASK), unsigned(GDK_CONTROL_MASK)}) {
        send_key(f, GDK_KEY_Return, state);
        f.tool_bar().address_box.get_entry()->grab_focus();
    }
    send_key(f, GDK_KEY_KP_Enter);
    EXPECT_EQ(browser().navigations().size(), 4u);
    browser().clear_calls();
    f.tool_bar().address_box.get_entry()->grab_focus();
    send_key(f, GDK_KEY_a);
    // Tab comes last because it can move the focus, and the letter has to be typed while the box
    // still holds it.
    send_key(f, GDK_KEY_Tab);
    EXPECT_TRUE(browser().navigations().empty());
}

TEST_F(Navigation, HistoryKeepsTenDistinctLocationsMostRecentFirst) {
    show();
    browser().clear_calls();
    complete("about:blank");
    complete("/tmp/a.htm");
    // The list goes from "/tmp/a.htm", "about:blank" to "about:blank", "/tmp/a.htm": the repeated
    // location is moved, not added a second time.
    complete("about:blank");
    EXPECT_EQ(history(), (std::vector<std::string>{"about:blank", "/tmp/a.htm"}))
        << "a repeat moves to the top";
    // Locations are matched without regard to case and the newest spelling wins, so the list stays
    // at two entries.
    complete("/TMP/A.htm");
    EXPECT_EQ(history(), (std::vector<std::string>{"/TMP/A.htm", "about:blank"}))
        << "a case-only difference replaces the entry";
    // With the two entries already there this makes twelve distinct locations. The limit of ten
    // pushes out both older ones, leaving 9 at the top and 0 at the bottom.
    for (int i = 0; i < 10; ++i) complete("http://example.org/" + std::to_string(i));
    std::vector<std::string> entries = history();
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.front(), "http://example.org/9");
    EXPECT_EQ(entries.back(), "http://example.org/0") << "new ones drop the oldest";
    EXPECT_EQ(window->tool_bar().address_box.get_entry_text(), "http://example.org/9");
    EXPECT_TRUE(browser().navigations().empty()) << "the program's own pick loads nothing";
}

TEST_F(Navigation, PickingAHistoryEntryLoadsIt) {
    qm::MainWindow& f = show();
    complete("/tmp/one.htm");
    complete("/tmp/two.htm");
    browser().clear_calls();
    // Row 0 is "/tmp/two.htm", completed last, so row 1 is the older page. Unlike the window's own
    // update of the box, this change of row must load.
    f.tool_bar().address_box.set_active(1);
    EXPECT_EQ(browser().navigations(), std::vector<std::string>{"/tmp/one.htm"});
}

// A Japanese address reads as itself in the box, its history and the status bar, and what is
// sent from the box is the address the engine reported.
TEST_F(Navigation, AddressesShowDecodedAndGoEncoded) {
    qm::MainWindow& f = show();
    // %E8%8A%B1 decodes to a readable character, while %20 and %E2%80%AE stay escaped: a bare
    // space or the invisible right-to-left override would make the shown address misleading.
    const std::string encoded = "http://example.org/%E8%8A%B1%20%E2%80%AE.html";
    const std::string shown = "http://example.org/花%20%E2%80%AE.html";
    complete("http://example.org/%E3%81%AF");
    complete(encoded);
    EXPECT_EQ(f.tool_bar().address_box.get_entry_text(), shown);
    EXPECT_EQ(history(), (std::vector<std::string>{shown, "http://example.org/は"}));
    browser().raise_status_text("http://example.org/%E3%81%AF");
    EXPECT_EQ(f.status_bar.simple_text(), "http://example.org/は");
    browser().clear_calls();
    f.tool_bar().go_button.clicked();
    // The row shows decoded text, yet the navigation carries the escaped form, so the reported
    // address has to be found again from the shown one for history rows as well as for the box.
    f.tool_bar().address_box.set_active(1);
    EXPECT_EQ(browser().navigations(),
              (std::vector<std::string>{encoded, "http://example.org/%E3%81%AF"}));
}

// A local folder typed in the box moves the panes to it, as a drop of it would; a file or a web
// address leaves them where they are.
TEST_F(Navigation, ATypedFolderMovesThePanes) {
    std::filesystem::create_directory(dir / "typed");
    write_file(dir / "typed/page.htm", "");
    qm::MainWindow& f = show();
    for (const std::string& typed : {dir / "typed/page.htm", std::string("http://example.org/")}) {
        // The earlier count is kept so that the wait below ends on this address's own navigation
        // and not on one already recorded.
        const std::size_t asked = browser().navigations().size();
        f.tool_bar().address_box.get_entry()->set_text(typed);
        f.tool_bar().go_button.clicked();
        // A folder typed would move the panes before the frame after its load was asked for.
        EXPECT_TRUE(run_until([&] { return browser().navigations().size() > asked; })) << typed;
        next_frame();
        EXPECT_NE(f.folder_panes().current_folder(), dir / "typed") << typed;
    }
    for (const std::string& typed : {dir / "typed", "file://" + dir / "typed"}) {
        // Puts the panes back on the parent folder and waits for it; otherwise the second case
        // would pass on the move made by the first.
        f.folder_panes().show_folder(dir.path());
        ASSERT_TRUE(run_until([&] { return f.folder_panes().current_folder() == dir.path(); }));
        browser().clear_calls();
        f.tool_bar().address_box.get_entry()->set_text(typed);
        f.tool_bar().go_button.clicked();
        EXPECT_TRUE(run_until([&] { return f.folder_panes().current_folder() == dir / "typed"; }))
            << typed;
        EXPECT_EQ(browser().navigations(), std::vector<std::string>{typed});
    }
}

TEST_F(Navigation, LastCompletedUrlAndStatusTextFollowTheEngine) {
    qm::MainWindow& f = show();
    browser().raise_finished("/tmp/a.htm");
    EXPECT_EQ(f.last_completed_location_, "/tmp/a.htm");
    browser().raise_finished("http://example.org/");
    EXPECT_EQ(f.last_completed_location_, "http://example.org/");
    browser().raise_status_text("読み込み中...");
    EXPECT_EQ(f.status_bar.simple_text(), "読み込み中...");
}

TEST_F(Navigation, BackAndForwardEachFollowTheirOwnState) {
    qm::MainWindow& f = show();
    // The order is back button, back entry, forward button, forward entry, so the first two values
    // follow the first argument of raise_history_changed and the last two the second.
    auto states = [&] {
        return std::vector<bool>{f.tool_bar().back_button.get_sensitive(),
                                 f.menu().back_item.get_sensitive(),
                                 f.tool_bar().forward_button.get_sensitive(),
                                 f.menu().forward_item.get_sensitive()};
    };
    browser().raise_history_changed(true, false);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, false, false}));
    browser().raise_history_changed(false, true);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true, true}));
    browser().raise_history_changed(true, true);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true, true}));
    browser().raise_history_changed(false, false);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(Navigation, WithoutADocumentOnlyHomeActs) {
    qm::MainWindow& f = show();
    browser().set_has_document(false);
    browser().clear_calls();
    f.browser_pane().go_back();
    f.browser_pane().go_forward();
    f.browser_pane().stop();
    f.browser_pane().refresh();
    f.browser_pane().go_home();
    // Four of the five commands must leave no call behind. The check is fatal because the next
    // line reads element 0.
    ASSERT_EQ(browser().calls().size(), 1u);
    EXPECT_EQ(browser().calls()[0].method, Method::go_home);

    browser().set_has_document(true);
    browser().clear_calls();
    f.menu().back_item.activate();
    f.menu().forward_item.activate();
    f.menu().stop_item.activate();
    f.menu().refresh_item.activate();
    f.tool_bar().home_button.clicked();
    std::vector<Method> methods;
    for (const auto& call : browser().calls()) methods.push_back(call.method);
    EXPECT_EQ(methods, (std::vector<Method>{Method::go_back, Method::go_forward, Method::stop,
                                            Method::refresh, Method::go_home}));
}

TEST_F(Navigation, AFailingEngineCallEndsTheCommandQuietly) {
    qm::MainWindow& f = show();
    browser().set_has_document(true);
    browser().fail(Method::go_back);
    browser().fail(Method::navigate);
    bool boxShown = false;
    // The answerer is in place before the commands run, since a modal box would otherwise wait for
    // a reply that nobody gives. It notes that a box came up and closes it.
    qmtest::answer_modal_windows(nullptr, [&](Gtk::Dialog& d) {
        boxShown = true;
        d.response(Gtk::RESPONSE_OK);
    });
    f.browser_pane().go_back();
    f.browser_pane().go_to_address();
    qmtest::stop_answering_modal_windows();
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(f.status_bar.simple_text(), "");
}

TEST_F(Navigation, AnErrorInAnEventHandlerReachesTheErrorBox) {
    show();
    // The committed event makes the window ask the engine for its location, and that call now
    // fails. Unlike a failing command, an error raised while handling an event is reported to the
    // user.
    browser().fail(Method::location);
    std::string text;
    qmtest::answer_modal_windows(nullptr, [&](Gtk::Dialog& d) {
        text = dynamic_cast<Gtk::MessageDialog&>(d).property_text().get_value();
        d.response(Gtk::RESPONSE_OK);
    });
    browser().raise_committed("/tmp/x");
    qmtest::stop_answering_modal_windows();
    // rfind with position 0 tests for a prefix, so whatever follows the first line is free to
    // vary. If no box appeared, text is still empty and the check fails.
    EXPECT_EQ(text.rfind("ｱﾌﾟﾘｹｰｼｮﾝ内部で何らかのｴﾗｰが発生しました．\n", 0), 0u) << text;
}

}  // namespace
