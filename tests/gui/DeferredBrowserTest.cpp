// The pane before its engine: what the person asks for in the moments before the engine joins
// is done once it has, and from then on the engine's events reach the program through the pane.
#include "base/Errors.h"
#include "browser/DeferredBrowser.h"
#include "support/FakeBrowser.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

using Method = qm::FakeBrowser::Method;

namespace {

// Hands a fake engine to the pane and keeps a raw pointer to it, so a test can read its calls and
// raise its events. The pane owns the fake after attach(); until then `engine` is null and must
// not be used.
struct Attached {
    qm::DeferredBrowser pane;
    qm::FakeBrowser* engine = nullptr;
    void attach() {
        auto fake = std::make_unique<qm::FakeBrowser>();
        // The pointer has to be taken before the move, which leaves `fake` empty.
        engine = fake.get();
        pane.attach(std::move(fake));
    }
};

// The engine is expected to get a summary of the requests, not a replay. Two navigations, a size
// and a focus request come out as size, newest address, focus, although the size was asked between
// the two addresses. The early refresh leaves no call at all, and save_as() and print() throw
// because they have no document to work on.
TEST(DeferredBrowser, DoesWhatWasAskedBeforeTheEngineCame) {
    Attached a;
    EXPECT_FALSE(a.pane.has_document());
    EXPECT_EQ(a.pane.location(), "");
    EXPECT_THROW(a.pane.save_as(), qm::BrowserError);
    EXPECT_THROW(a.pane.print(), qm::BrowserError);
    a.pane.refresh();  // nothing shown yet to reload
    a.pane.navigate("/first");
    a.pane.set_text_size(3);
    EXPECT_EQ(a.pane.text_size(), 3);
    a.pane.navigate("/second");
    a.pane.focus_page(true);
    a.attach();
    // The newest address alone, in the size chosen, with the keyboard on the page.
    EXPECT_EQ(a.engine->methods(),
              (std::vector<Method>{Method::set_text_size, Method::navigate, Method::grab_focus}));
    EXPECT_EQ(a.engine->navigations(), std::vector<std::string>{"/second"});
    EXPECT_EQ(a.engine->calls_of(Method::set_text_size).at(0).size, 3);
    EXPECT_EQ(a.engine->widget().get_parent(), &a.pane.widget());
}

TEST(DeferredBrowser, HomeAskedLastWinsOverAnAddress) {
    Attached a;
    a.pane.navigate("/first");
    a.pane.go_home();
    a.attach();
    // Comparing the whole list also shows that no text size and no focus call is made when neither
    // was asked for.
    EXPECT_EQ(a.engine->methods(), std::vector<Method>{Method::go_home});
}

TEST(DeferredBrowser, PassesTheEnginesEventsAndCallsOn) {
    Attached a;
    a.attach();
    std::vector<std::string> seen;
    a.pane.signal_status_text().connect(
        [&](const std::string& t) { seen.push_back("status " + t); });
    // Gives "history" for back without forward alone, so swapped or lost arguments show up as "?".
    a.pane.signal_history_changed().connect(
        [&](bool back, bool forward) { seen.push_back(back && !forward ? "history" : "?"); });
    a.pane.signal_committed().connect(
        [&](const std::string& l) { seen.push_back("committed " + l); });
    a.pane.signal_finished().connect(
        [&](const std::string& l) { seen.push_back("finished " + l); });
    a.pane.signal_new_window().connect([&] { seen.push_back("window"); });
    a.engine->raise_status_text("s");
    a.engine->raise_history_changed(true, false);
    a.engine->raise_committed("/c");
    a.engine->raise_finished("/f");
    a.engine->raise_new_window();
    EXPECT_EQ(seen, (std::vector<std::string>{"status s", "history", "committed /c", "finished /f",
                                              "window"}));
    EXPECT_TRUE(a.pane.can_go_back());
    // Drops what was recorded so far, so the list compared below holds just the two calls made
    // after it.
    a.engine->clear_calls();
    a.pane.navigate("/now");
    a.pane.print();
    EXPECT_EQ(a.engine->methods(), (std::vector<Method>{Method::navigate, Method::print}));
}

TEST(DeferredBrowser, SaysWhyThereIsNoEngine) {
    qm::DeferredBrowser pane;
    // An address is still waiting when the engine fails; it must not make the pane claim a
    // document.
    pane.navigate("/file");
    pane.fail("ページを表示する部品を読み込めませんでした。");
    auto* box = dynamic_cast<Gtk::Container*>(&pane.widget());
    ASSERT_NE(box, nullptr);
    std::vector<Gtk::Widget*> children = box->get_children();
    // The message is the only child, so nothing else is left beside it in the pane.
    ASSERT_EQ(children.size(), 1u);
    auto* label = dynamic_cast<Gtk::Label*>(children[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_text(), "ページを表示する部品を読み込めませんでした。");
    EXPECT_TRUE(label->get_visible());
    EXPECT_FALSE(pane.has_document());
}

}  // namespace
