// The address box and the back and forward commands on the real engine, local files only.
#include "gui/MainWindowFixture.h"
#include "support/GuiEvents.h"

using namespace qmtest;

namespace {

// Drives the main window as a user would and checks what the engine reports back. The fixture's
// start() shows the window, records each finished address in done and waits for a first document;
// the tests then act and use wait_for() to let the main loop run until the load they caused is the
// newest entry. The other test skips start(), because it needs the state before any document
// exists.
class NavigationE2E : public MainFormTest {
protected:
    qm::MainWindow& start() {
        FormOptions options;
        options.real_engine = true;
        qm::MainWindow& f = show(options);
        f.browser->signal_finished().connect(
            [this](const std::string& url) { done.push_back(url); });
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(run_until([&] { return f.browser->has_document(); }, std::chrono::seconds(20)));
        return f;
    }
    bool wait_for(const std::string& url) {
        // Only the newest entry counts: after one, two and three have loaded, going back to two is
        // not satisfied by its earlier entry.
        return run_until([&] { return !done.empty() && done.back() == url; },
                         std::chrono::seconds(20));
    }
    std::vector<std::string> done;
};

TEST_F(NavigationE2E, TypingAPathAndEnterLoadsItAndTopsTheHistory) {
    write_file(dir / "one.htm", "<title>one</title><p>one</p>");
    write_file(dir / "two.htm", "<title>two</title><p>two</p>");
    write_file(dir / "three.htm", "<title>three</title><p>three</p>");
    qm::MainWindow& f = start();
    // Plain, Shift and Control Enter must all load the path unchanged.
    std::vector<std::pair<std::string, guint>> typed = {{dir / "one.htm", 0},
                                                        {dir / "two.htm", GDK_SHIFT_MASK},
                                                        {dir / "three.htm", GDK_CONTROL_MASK}};
    for (auto [path, state] : typed) {
        // The spaces around the path must be gone both from the loaded address and from the box
        // afterwards.
        f.tool_bar().address_box.get_entry()->set_text("  " + path + " ");
        f.tool_bar().address_box.get_entry()->grab_focus();
        send_key(f, GDK_KEY_Return, state);
        ASSERT_TRUE(wait_for(path)) << path;
        EXPECT_EQ(f.last_completed_location_, path);
        EXPECT_EQ(f.tool_bar().address_box.get_entry_text(), path);
    }
    // The buttons may change after the load is reported, so their state is polled.
    ASSERT_TRUE(run_until([&] { return f.tool_bar().back_button.get_sensitive(); }));
    EXPECT_FALSE(f.tool_bar().forward_button.get_sensitive());
    f.tool_bar().back_button.clicked();
    ASSERT_TRUE(wait_for(dir / "two.htm"));
    ASSERT_TRUE(run_until([&] { return f.tool_bar().forward_button.get_sensitive(); }));
    EXPECT_TRUE(f.menu().forward_item.get_sensitive());
    EXPECT_EQ(f.tool_bar().address_box.get_entry_text(), dir / "two.htm");
}

TEST_F(NavigationE2E, WithoutADocumentTheCommandsDoNothing) {
    FormOptions options;
    options.real_engine = true;
    qm::MainWindow& f = make(options);  // not shown: the blank page has not committed yet
    ASSERT_FALSE(f.browser->has_document());
    f.browser_pane().go_back();
    f.browser_pane().go_forward();
    f.browser_pane().stop();
    f.browser_pane().refresh();
    EXPECT_FALSE(f.browser->has_document());
    EXPECT_EQ(f.status_bar.simple_text(), "");
}

}  // namespace
