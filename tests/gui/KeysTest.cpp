// The keys and mouse buttons a desktop user expects, on a fake engine: what each one asks of
// the engine, the keys shown beside their menu entries, and the Tab order.
#include "MainWindowFixture.h"

#include "support/GuiEvents.h"

#include <glibmm/miscutils.h>

using namespace qmtest;
using Method = qm::FakeBrowser::Method;

namespace {

// Every test here begins with start(), feeds input in through GTK and then reads the calls the
// fake browser has recorded, so what is counted comes from the test's own keys, buttons and wheel
// steps.
class Keys : public MainWindowTest {
protected:
    // Completes a navigation so that there is a page to act on, and makes the window active so
    // that keys and focus work. Clearing the calls comes last, as anything the opening itself
    // asked of the engine would otherwise be counted as the test's.
    qm::MainWindow& start() {
        qm::MainWindow& f = show();
        browser().complete_navigation("/tmp/page.htm");
        EXPECT_TRUE(qmtest::make_active(f));
        browser().clear_calls();
        return f;
    }
    // A mouse button or wheel event delivered through GTK's dispatch, so that the window's
    // own handlers see it as they would a real one.
    void press_button(Gtk::Widget& widget, guint button) {
        GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
        // The event owns its window and gdk_event_free() drops that reference, so one is taken
        // here; without it the widget's window would lose a reference it still needs.
        press->button.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
        press->button.button = button;
        press->button.x = press->button.y = 5;
        press->button.time = GDK_CURRENT_TIME;
        // An event made by hand carries no device until one is set, and GTK's dispatch asks for
        // it.
        gdk_event_set_device(press, pointer());
        gtk_main_do_event(press);
        // Press and release share one event structure, so changing the type is enough to send the
        // matching release.
        press->type = GDK_BUTTON_RELEASE;
        gtk_main_do_event(press);
        gdk_event_free(press);
    }
    void scroll(Gtk::Widget& widget, GdkScrollDirection direction, guint state) {
        GdkEvent* event = gdk_event_new(GDK_SCROLL);
        event->scroll.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
        event->scroll.direction = direction;
        event->scroll.state = state;
        // A smooth event tells its direction only through the deltas, where a negative y is
        // upward; for the others the direction field says it all.
        event->scroll.delta_y = direction == GDK_SCROLL_SMOOTH ? -1.0 : 0.0;
        event->scroll.time = GDK_CURRENT_TIME;
        gdk_event_set_device(event, pointer());
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    static GdkDevice* pointer() {
        return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    }
    // The text sizes asked of the engine since the last clear_calls(), in the order sent.
    std::vector<int> sizes_sent() {
        std::vector<int> sizes;
        for (const auto& call : browser().calls_of(Method::set_text_size))
            sizes.push_back(call.size);
        return sizes;
    }
};

TEST_F(Keys, EachKeyRunsItsCommand) {
    struct Case {
        const char* name;
        guint key, state;
        Method method;
        int size;  // for set_text_size, from the engine's 2
    } cases[] = {
        {"Alt+Left", GDK_KEY_Left, GDK_MOD1_MASK, Method::go_back, -1},
        {"Alt+Right", GDK_KEY_Right, GDK_MOD1_MASK, Method::go_forward, -1},
        {"Alt+Home", GDK_KEY_Home, GDK_MOD1_MASK, Method::go_home, -1},
        {"Ctrl+P", GDK_KEY_p, GDK_CONTROL_MASK, Method::print, -1},
        {"Ctrl+S", GDK_KEY_s, GDK_CONTROL_MASK, Method::save_as, -1},
        {"Ctrl+plus", GDK_KEY_plus, GDK_CONTROL_MASK, Method::set_text_size, 3},
        {"Ctrl+equal", GDK_KEY_equal, GDK_CONTROL_MASK, Method::set_text_size, 3},
        {"Ctrl+KP_Add", GDK_KEY_KP_Add, GDK_CONTROL_MASK, Method::set_text_size, 3},
        {"Ctrl+minus", GDK_KEY_minus, GDK_CONTROL_MASK, Method::set_text_size, 1},
        {"Ctrl+0", GDK_KEY_0, GDK_CONTROL_MASK, Method::set_text_size, 2},
    };
    qm::MainWindow& f = start();
    for (const Case& c : cases) {
        // The answer is put back to 2 for each row, so no row depends on the one before: plus
        // gives 2 + 1 = 3, minus gives 2 - 1 = 1, and Ctrl+0 sends 2 itself.
        browser().set_text_size_answer(2);
        browser().clear_calls();
        // The focus is put in the folder tree, a widget with key handling of its own, so a row
        // passes only if the window's command gets the key there too.
        f.folder_panes().tree().view().grab_focus();
        send_key(f, c.key, c.state);
        auto calls = browser().calls_of(c.method);
        // Exactly one call: none means the key was lost, two that it was handled twice. The
        // assertion also guards calls[0] below.
        ASSERT_EQ(calls.size(), 1u) << c.name;
        // Size 0 is a real value, the smallest text, so -1 marks the rows that have no size to
        // compare.
        if (c.size >= 0) {
            EXPECT_EQ(calls[0].size, c.size) << c.name;
        }
    }
}

// The five sizes end at both sides; a document is needed, as for the menu's entries.
TEST_F(Keys, TextSizeStepsStopAtTheEndsAndNeedADocument) {
    qm::MainWindow& f = start();
    // Sizes run from 0 to 4. Plus at 4 and minus at 0 must send nothing, not the same size once
    // more.
    browser().set_text_size_answer(4);
    send_key(f, GDK_KEY_plus, GDK_CONTROL_MASK);
    browser().set_text_size_answer(0);
    send_key(f, GDK_KEY_minus, GDK_CONTROL_MASK);
    EXPECT_TRUE(sizes_sent().empty());
    browser().set_has_document(false);
    // The engine still answers 0, from which plus would step to 1, so silence here comes from the
    // missing document and not from the end of the range.
    for (guint key : {GDK_KEY_plus, GDK_KEY_0}) send_key(f, key, GDK_CONTROL_MASK);
    send_key(f, GDK_KEY_s, GDK_CONTROL_MASK);
    EXPECT_TRUE(browser().calls_of(Method::set_text_size).empty());
    EXPECT_TRUE(browser().calls_of(Method::save_as).empty());
}

TEST_F(Keys, KeysAreShownBesideTheirMenuEntries) {
    qm::MainWindow& f = start();
    struct Case {
        Gtk::MenuItem& item;
        guint key;
        Gdk::ModifierType state;
    } cases[] = {
        {f.menu().back_item, GDK_KEY_Left, Gdk::MOD1_MASK},
        {f.menu().forward_item, GDK_KEY_Right, Gdk::MOD1_MASK},
        {f.menu().home_item, GDK_KEY_Home, Gdk::MOD1_MASK},
        {f.menu().stop_item, GDK_KEY_Escape, Gdk::ModifierType(0)},
        {f.menu().print_item, GDK_KEY_p, Gdk::CONTROL_MASK},
        {f.menu().save_as_item, GDK_KEY_s, Gdk::CONTROL_MASK},
        {f.menu().text_size_medium_item, GDK_KEY_0, Gdk::CONTROL_MASK},
    };
    for (const Case& c : cases) {
        // The key is drawn by the accelerator label inside the entry, so it is read from there and
        // not from the window's key handling, which other tests cover.
        auto* label = dynamic_cast<Gtk::AccelLabel*>(c.item.get_child());
        ASSERT_NE(label, nullptr) << c.item.get_label();
        // Both start out empty, so a label with no key set fails the comparison with the row's
        // key.
        guint key = 0;
        Gdk::ModifierType state{};
        label->get_accel(key, state);
        EXPECT_EQ(key, c.key) << c.item.get_label();
        EXPECT_EQ(state, c.state) << c.item.get_label();
    }
}

// Escape stops a load only where the page has the focus: elsewhere it is the widget's own
// (the address box's list, a rename).
// The window's actions are its commands: activated by name they do what the entry does, and
// they are disabled with the entry and the button.
TEST_F(Keys, EachCommandIsAnActionOfTheWindowInTheSameState) {
    qm::MainWindow& f = start();
    Glib::RefPtr<Gio::SimpleActionGroup> actions = f.commands().actions();
    // The window must hand out the very same action objects as the group, not copies whose enabled
    // state could drift apart.
    for (const Glib::ustring& name : actions->list_actions())
        EXPECT_EQ(f.lookup_action(name), actions->lookup_action(name)) << "win." << name;
    browser().set_text_size_answer(2);
    actions->activate_action("print");
    actions->activate_action("larger_text");
    actions->activate_action("text_size_smallest");
    EXPECT_EQ(browser().calls_of(Method::print).size(), 1u);
    // "larger_text" steps from the answered 2 to 3, while "text_size_smallest" sends 0 whatever
    // the present size is.
    EXPECT_EQ(sizes_sent(), (std::vector<int>{3, 0}));

    // The first flag is for going back, the second for going forward.
    browser().raise_history_changed(false, true);
    EXPECT_FALSE(actions->get_action_enabled("back"));
    EXPECT_FALSE(f.menu().back_item.get_sensitive());
    EXPECT_FALSE(f.tool_bar().back_button.get_sensitive());
    EXPECT_TRUE(actions->get_action_enabled("forward"));
    browser().clear_calls();
    // An action that is disabled ignores activation, so the engine must hear nothing.
    actions->activate_action("back");
    EXPECT_TRUE(browser().calls_of(Method::go_back).empty());
}

// The key is tried in the address box first: the list of stop calls must still be empty then, so
// the single call counted at the end can only come from the key sent to the page.
TEST_F(Keys, EscapeStopsTheLoadInThePageOnly) {
    qm::MainWindow& f = start();
    f.tool_bar().address_box.get_entry()->grab_focus();
    send_key(f, GDK_KEY_Escape);
    EXPECT_TRUE(browser().calls_of(Method::stop).empty());
    browser().widget().grab_focus();
    send_key(f, GDK_KEY_Escape);
    EXPECT_EQ(browser().calls_of(Method::stop).size(), 1u);
}

TEST_F(Keys, CtrlLAndF6PutTheFocusInTheAddressBoxWithItsTextSelected) {
    qm::MainWindow& f = start();
    Gtk::Entry& entry = *f.tool_bar().address_box.get_entry();
    for (guint key : {GDK_KEY_l, GDK_KEY_F6}) {
        // Text is put in on each round, since an empty entry has no selection and
        // get_selection_bounds() would return false.
        entry.set_text("/tmp/page.htm");
        // The focus starts in the page, so finding it in the entry afterwards is the key's doing.
        browser().widget().grab_focus();
        send_key(f, key, key == GDK_KEY_l ? GDK_CONTROL_MASK : 0);
        EXPECT_EQ(f.get_focus(), &entry) << key;
        int start = -1, end = -1;
        ASSERT_TRUE(entry.get_selection_bounds(start, end)) << key;
        EXPECT_EQ(start, 0);
        // The length of a Glib::ustring is counted in characters, as the selection's offsets are,
        // so the two can be compared.
        EXPECT_EQ(end, static_cast<int>(entry.get_text().size()));
    }
}

// Comparing the whole list of methods also shows that a press and its release together make one
// call, and that neither button asks for anything else.
TEST_F(Keys, MouseBackAndForwardButtonsGoBackAndForwardAnywhereInTheWindow) {
    qm::MainWindow& f = start();
    press_button(browser().widget(), 8);
    press_button(f.folder_panes().list().view(), 9);
    EXPECT_EQ(browser().methods(), (std::vector<Method>{Method::go_back, Method::go_forward}));
}

TEST_F(Keys, CtrlWithTheWheelStepsTheTextSizeAndTheWheelAloneScrolls) {
    start();
    Gtk::Widget& page = browser().widget();
    scroll(page, GDK_SCROLL_UP, GDK_CONTROL_MASK);
    scroll(page, GDK_SCROLL_DOWN, GDK_CONTROL_MASK);
    scroll(page, GDK_SCROLL_SMOOTH, GDK_CONTROL_MASK);  // a whole step away from the person
    scroll(page, GDK_SCROLL_UP, 0);
    scroll(page, GDK_SCROLL_DOWN, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    // The engine is taken to answer 2 before each step, so up gives 3, down gives 1 and the smooth
    // step gives 3. The plain wheel and the one with Shift added to Ctrl send nothing.
    EXPECT_EQ(sizes_sent(), (std::vector<int>{3, 1, 3}));
}

TEST_F(Keys, TabGoesRoundTreeListAddressBoxAndPage) {
    qm::MainWindow& f = start();
    // Tab passes over an insensitive widget, so the list has to be enabled to count as a stop.
    f.folder_panes().list().set_sensitive(true);
    Gtk::Widget* stops[] = {&f.folder_panes().tree().view(), &f.folder_panes().list().view(),
                            f.tool_bar().address_box.get_entry(), &browser().widget()};
    auto focused = [&] {
        for (std::size_t i = 0; i < std::size(stops); ++i) {
            if (f.get_focus() == stops[i]) return static_cast<int>(i);
        }
        // Focus on any other widget shows up as -1, so an extra stop between the four makes the
        // lists differ.
        return -1;
    };
    stops[0]->grab_focus();
    std::vector<int> forward, backward;
    for (int i = 0; i < 4; ++i) {
        send_key(f, GDK_KEY_Tab);
        forward.push_back(focused());
    }
    for (int i = 0; i < 4; ++i) {
        // Shift+Tab arrives from the keyboard as its own key, ISO_Left_Tab. Four steps forward
        // have ended on the tree again, so going back starts from there and meets the page first.
        send_key(f, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
        backward.push_back(focused());
    }
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(backward, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(Keys, TildeInTheAddressBoxIsTheHomeFolder) {
    qm::MainWindow& f = start();
    // The sign is tried alone and as the start of a longer path; only the sign is replaced and the
    // rest is kept behind the home folder.
    for (const char* typed : {"~", "~/notes/a.htm"}) {
        f.tool_bar().address_box.get_entry()->set_text(typed);
        f.tool_bar().go_button.clicked();
    }
    const std::string home = Glib::get_home_dir();
    EXPECT_EQ(browser().navigations(),
              (std::vector<std::string>{home, Glib::build_filename(home, "notes/a.htm")}));
}

}  // namespace
