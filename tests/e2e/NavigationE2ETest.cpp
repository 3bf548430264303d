// The address box and the back and forward commands on the real engine, local files only.
#include "e2e/BrowserHarness.h"
#include "gui/MainWindowFixture.h"
#include "support/GuiEvents.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

using namespace qmtest;

namespace {

class NavigationE2E : public MainWindowTest {
protected:
    qm::MainWindow& start() {
        WindowOptions options;
        options.real_engine = true;
        qm::MainWindow& f = show(options);
        f.browser->signal_finished().connect(
            [this](const std::string& url) { done.push_back(url); });
        EXPECT_TRUE(run_until([&] { return f.browser->has_document(); }, std::chrono::seconds(20)));
        return f;
    }
    bool wait_for(const std::string& url) {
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
    WindowOptions options;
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

namespace {

// A key typed on the keyboard through the display server (XTest), Shift held with
// GDK_SHIFT_MASK: the page reads the keyboard's state as well as the event.
void type_key(guint keyval, guint state = 0) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L),
                  key = XKeysymToKeycode(display, static_cast<KeySym>(keyval));
    if (state & GDK_SHIFT_MASK) XTestFakeKeyEvent(display, shift, True, CurrentTime);
    // A press a moment after the last, as a person's are: each its own time on the server.
    XTestFakeKeyEvent(display, key, True, 3);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    if (state & GDK_SHIFT_MASK) XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XSync(display, False);
}

// The window's stops as Tab reaches them, named for a test's message.
class TabStops {
public:
    TabStops(qm::MainWindow& window, qm::WebKitBrowser& engine)
        : window_(window), page_(GTK_WIDGET(engine.view())), bar_(engine.page_bar()) {}
    std::string focused() const {
        Gtk::Widget* focus = window_.get_focus();
        if (!focus) return "none";
        if (focus->gobj() == page_) return "page";
        if (focus == window_.tool_bar().address_box.get_entry()) return "address";
        if (auto* button = dynamic_cast<Gtk::Button*>(focus); button && focus->is_ancestor(bar_))
            return "bar " +
                   (button->get_label().empty() ? button->get_tooltip_text() : button->get_label());
        if (focus == &window_.folder_panes().tree().view()) return "tree";
        if (focus == &window_.folder_panes().list().view()) return "list";
        return "other";
    }
    // The page answers a key in its own process, and gives the focus back to the window once
    // its own Tab order is done: each press waits for the stop it should reach.
    std::string press(guint key, const std::string& expected, guint state = 0) {
        type_key(key, state);
        run_until([&] { return focused() == expected; }, std::chrono::seconds(5));
        return focused();
    }
    std::vector<std::string> round(guint state, const std::vector<std::string>& expected) {
        std::vector<std::string> reached;
        for (const std::string& stop : expected) reached.push_back(press(GDK_KEY_Tab, stop, state));
        return reached;
    }

private:
    qm::MainWindow& window_;
    GtkWidget* page_;
    qm::PageBar& bar_;
};

// Tab and Shift+Tab go round the tree, the list, the address box, the page's bar (while it
// shows, one button at a time) and the page; in the page Page Down scrolls the page, not the
// folder tree.
TEST_F(NavigationE2E, TabAndShiftTabGoRoundEveryStopAndPageDownScrollsThePage) {
    std::string long_page = "<title>long</title>";
    for (int i = 0; i < 300; ++i) long_page += "<p>行 " + std::to_string(i) + "</p>";
    write_file(dir / "long.htm", long_page);
    qm::MainWindow& f = start();
    // Shown from the list, so that the list has its row when Tab reaches it and shows nothing
    // new then (a new document takes the bar away).
    f.folder_panes().open_location(dir.path() + "/");
    auto& list = f.folder_panes().list();
    ASSERT_TRUE(run_until([&] { return list.folder() == dir.path() && list.loaded(); }));
    for (int row = 0; row < list.row_count(); ++row) {
        if (list.shown_name(row) == "long.htm") list.select_row(row);
    }
    ASSERT_TRUE(wait_for(dir / "long.htm"));
    auto& engine = dynamic_cast<qm::WebKitBrowser&>(*f.browser);
    ASSERT_TRUE(wait_until_ready_for_input(engine.view()));
    ASSERT_TRUE(make_active(f));
    TabStops stops(f, engine);
    Gtk::Widget* address = f.tool_bar().address_box.get_entry();

    address->grab_focus();
    ASSERT_EQ(stops.press(GDK_KEY_Tab, "page"), "page") << "no bar, the page next";
    const double treeTop = f.folder_panes().tree().get_vadjustment()->get_value();
    type_key(GDK_KEY_Page_Down);
    EXPECT_TRUE(run_until([&] {
        return evaluate_script(engine.view(), "window.scrollY > 0 ? 'down' : 'top'") == "down";
    })) << "Page Down did not scroll the page";
    EXPECT_EQ(f.folder_panes().tree().get_vadjustment()->get_value(), treeTop);

    const std::vector<std::string> plain_forward{"list", "address", "page", "tree"};
    f.folder_panes().tree().view().grab_focus();
    EXPECT_EQ(stops.round(0, plain_forward), plain_forward);
    const std::vector<std::string> plain_backward{"page", "address", "list", "tree"};
    EXPECT_EQ(stops.round(GDK_SHIFT_MASK, plain_backward), plain_backward);

    engine.page_bar().show_notice("外部の内容を読み込みませんでした。", "外部の内容を読み込む",
                                  [] {});
    address->grab_focus();
    const std::vector<std::string> forward{
        "bar 外部の内容を読み込む", "bar 閉じる", "page", "tree", "list", "address"};
    EXPECT_EQ(stops.round(0, forward), forward);
    const std::vector<std::string> backward{
        "list", "tree", "page", "bar 閉じる", "bar 外部の内容を読み込む", "address"};
    EXPECT_EQ(stops.round(GDK_SHIFT_MASK, backward), backward);
    // A bar with a message alone has its close button.
    engine.page_bar().dismiss();
    engine.page_bar().show_message("ページのメッセージ: hi");
    address->grab_focus();
    const std::vector<std::string> message{"bar 閉じる", "page", "tree"};
    EXPECT_EQ(stops.round(0, message), message);
}

// Shift+Tab out of the page moves the focus once, to the stop before the page, though the
// engine hands the press back to the window after it moved the focus itself; and the next key
// the page gets is the page's, not passed on to the window.
TEST_F(NavigationE2E, ShiftTabOutOfThePageMovesTheFocusOnceAndTheNextKeyIsThePages) {
    write_file(dir / "keys.htm",
               "<title>keys</title><p>text</p><script>var keys = [];"
               "onkeydown = e => keys.push(e.key)</script>");
    qm::MainWindow& f = start();
    f.browser->navigate(dir / "keys.htm");
    ASSERT_TRUE(wait_for(dir / "keys.htm"));
    auto& engine = dynamic_cast<qm::WebKitBrowser&>(*f.browser);
    ASSERT_TRUE(wait_until_ready_for_input(engine.view()));
    ASSERT_TRUE(make_active(f));
    TabStops stops(f, engine);
    Gtk::Widget* address = f.tool_bar().address_box.get_entry();
    for (bool bar : {false, true}) {
        SCOPED_TRACE(bar ? "with the bar" : "without the bar");
        if (bar) engine.page_bar().show_notice("外部の内容を読み込みませんでした。", "", nullptr);
        const std::string before = bar ? "bar 閉じる" : "address";
        address->grab_focus();
        if (bar) {
            ASSERT_EQ(stops.press(GDK_KEY_Tab, before), before);
        }
        ASSERT_EQ(stops.press(GDK_KEY_Tab, "page"), "page");
        ASSERT_EQ(stops.press(GDK_KEY_Tab, before, GDK_SHIFT_MASK), before);
        // The page's answer to a script comes after it handed the press back.
        evaluate_script(engine.view(), "keys = []");
        EXPECT_EQ(stops.focused(), before) << "the focus moved on again";

        gtk_widget_grab_focus(GTK_WIDGET(engine.view()));  // as a click in the page does
        type_key(GDK_KEY_a);
        EXPECT_TRUE(run_until([&] {
            return evaluate_script(engine.view(), "keys.join(' ')") == "a";
        })) << "the page got: "
            << evaluate_script(engine.view(), "keys.join(' ')");
    }
}

}  // namespace
