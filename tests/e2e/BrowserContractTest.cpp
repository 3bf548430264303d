// The fake browser the GUI tests stand on, and the real engine, held to one contract: the same
// calls give the same signals in the same order and leave the same answers behind.
#include "base/Errors.h"
#include "browser/engine/WebKitBrowser.h"
#include "support/FakeBrowser.h"
#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using qmtest::TempDir;
using qmtest::write_file;

namespace {

// One raised signal reduced to two strings, so that a whole run can be compared as a list with ==,
// order included.
struct Event {
    std::string kind;  // "Status", "Committed", "History", "Finished"
    std::string text;  // the location or text; for "History": "back on, forward off"...
    bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Event's namespace;
// without it a failed comparison prints raw bytes.
void PrintTo(const Event& event, std::ostream* out) {
    *out << event.kind << "(" << event.text << ")";
}

// One implementation of the browser interface in a shown window, with every signal it raises
// written down.
class Subject {
public:
    // The body uses browser_, since the parameter is empty after the move. The handlers keep
    // `this`, so a Subject must stay at the address where it was built.
    explicit Subject(std::unique_ptr<qm::Browser> browser) : browser_(std::move(browser)) {
        window_.set_default_size(640, 480);
        window_.add(browser_->widget());
        window_.show_all();
        auto log = [this](const char* kind) {
            return [this, kind](const std::string& text) { events.push_back({kind, text}); };
        };
        browser_->signal_status_text().connect(log("Status"));
        browser_->signal_committed().connect(log("Committed"));
        browser_->signal_finished().connect(log("Finished"));
        // Both flags go into one event, so one signal stays one entry: (true, false) becomes "back
        // on, forward off".
        browser_->signal_history_changed().connect([this](bool back, bool forward) {
            events.push_back({"History", std::string(back ? "back on" : "back off") +
                                             (forward ? ", forward on" : ", forward off")});
        });
    }

    qm::Browser& browser() { return *browser_; }

    // Runs `call` and waits for the document it leads to; the signals raised meanwhile.
    std::vector<Event> load(const std::function<void(qm::Browser&)>& call) {
        // Cleared before the call, not after, so that signals raised inside the call itself are
        // kept. A "Finished" left from the previous load would also end the wait below at once.
        events.clear();
        call(*browser_);
        // Only the last event is looked at. On a timeout the failure is recorded and the events so
        // far are still returned, so the caller's comparison shows how far the load got.
        const bool finished =
            qmtest::run_until([&] { return !events.empty() && events.back().kind == "Finished"; },
                              std::chrono::seconds(20));
        EXPECT_TRUE(finished) << "no finished load";
        return events;
    }

    // Declared before the browser and the window, so it is destroyed after them and the handlers
    // have a list to write to until both are gone.
    std::vector<Event> events;

private:
    std::unique_ptr<qm::Browser> browser_;
    Gtk::Window window_;
};

// Holds a factory instead of a browser: the fixture calls it for each test, so no test inherits
// another's history.
struct Implementation {
    const char* name;
    std::function<std::unique_ptr<qm::Browser>()> make;
};

void PrintTo(const Implementation& implementation, std::ostream* out) {
    *out << implementation.name;
}

class BrowserContract : public ::testing::TestWithParam<Implementation> {
protected:
    // The subject is built, and its window shown, before the two pages are written; that works
    // because nothing is loaded until the test body runs.
    BrowserContract() : subject(GetParam().make()) {
        write_file(dir / "a.html", "<!DOCTYPE html><title>A</title><p>A</p>");
        write_file(dir / "b.html", "<!DOCTYPE html><title>B</title><p>B</p>");
    }

    // Declared before `subject`, so it outlives the browser that loads files from it.
    TempDir dir;
    Subject subject;
};

struct Answers {
    bool has_document;
    std::string location;
    bool can_go_back;
    bool can_go_forward;
    bool operator==(const Answers&) const = default;
};

void PrintTo(const Answers& a, std::ostream* out) {
    *out << (a.has_document ? "document at " : "no document at ") << a.location << ", back "
         << a.can_go_back << ", forward " << a.can_go_forward;
}

Answers answers(const qm::Browser& browser) {
    return {browser.has_document(), browser.location(), browser.can_go_back(),
            browser.can_go_forward()};
}

// The signals of a load that adds a history entry: the history change comes after the loading
// status and before the commit.
std::vector<Event> new_entry(const std::string& location, const std::string& history) {
    return {{"Status", "読み込み中..."},
            {"History", history},
            {"Committed", location},
            {"Status", "完了"},
            {"Finished", location}};
}

// The signals of a step back or forward: unlike in new_entry, the history change comes first,
// before the loading status.
std::vector<Event> moved_to(const std::string& location, const std::string& history) {
    return {{"History", history},
            {"Status", "読み込み中..."},
            {"Committed", location},
            {"Status", "完了"},
            {"Finished", location}};
}

// A reload keeps its place in the history, so a "History" event here fails the comparison.
std::vector<Event> reloaded(const std::string& location) {
    return {{"Status", "読み込み中..."},
            {"Committed", location},
            {"Status", "完了"},
            {"Finished", location}};
}

// The window reads the answers the moment a signal comes, and keeps the last finished location
// to compare with the file chosen next: each step must leave both as the engine leaves them.
TEST_P(BrowserContract, EachLoadReportsInTheEnginesOrder) {
    const std::string a = dir / "a.html", b = dir / "b.html";
    EXPECT_EQ(answers(subject.browser()), (Answers{false, "", false, false}));

    EXPECT_EQ(subject.load([&](qm::Browser& browser) { browser.navigate(a); }),
              new_entry(a, "back off, forward off"));
    EXPECT_EQ(answers(subject.browser()), (Answers{true, a, false, false}));

    EXPECT_EQ(subject.load([&](qm::Browser& browser) { browser.navigate(b); }),
              new_entry(b, "back on, forward off"));
    EXPECT_EQ(answers(subject.browser()), (Answers{true, b, true, false}));

    EXPECT_EQ(subject.load([](qm::Browser& browser) { browser.go_back(); }),
              moved_to(a, "back off, forward on"));
    EXPECT_EQ(answers(subject.browser()), (Answers{true, a, false, true}));
    // The refused step must also leave the position alone: the go_forward below still has to get
    // from a to b.
    EXPECT_THROW(subject.browser().go_back(), qm::BrowserError) << "nothing before the first";

    EXPECT_EQ(subject.load([](qm::Browser& browser) { browser.go_forward(); }),
              moved_to(b, "back on, forward off"));
    EXPECT_THROW(subject.browser().go_forward(), qm::BrowserError) << "nothing after the last";

    EXPECT_EQ(subject.load([](qm::Browser& browser) { browser.refresh(); }), reloaded(b));
    EXPECT_EQ(answers(subject.browser()), (Answers{true, b, true, false}));

    EXPECT_EQ(subject.load([](qm::Browser& browser) { browser.go_back(); }),
              moved_to(a, "back off, forward on"));
    // The history is a, b with a current. Navigating to b puts a new entry in place of the old one
    // ahead, so forward is off; had the old entry been kept, it would be on.
    EXPECT_EQ(subject.load([&](qm::Browser& browser) { browser.navigate(b); }),
              new_entry(b, "back on, forward off"))
        << "a new load after going back drops what was ahead";
}

// An error from one handler is reported and the signals after it still come.
TEST_P(BrowserContract, AHandlersErrorGoesToTheErrorHookAndTheLoadGoesOn) {
    std::vector<std::string> reported;
    // The hook is application-wide and refers to the local `reported`, so it must be taken out
    // before this test returns.
    qm::set_application_error_handler(
        [&](std::exception_ptr error) { reported.push_back(qm::error_message(error)); });
    // Connected after Subject's own handler, which has therefore already logged "Committed" when
    // this one throws.
    sigc::connection throwing = subject.browser().signal_committed().connect(
        [](const std::string&) { throw qm::InvalidCastError("bad"); });
    const std::string a = dir / "a.html";

    // The expected list is that of an undisturbed load: the status and "Finished" after the throw
    // must still arrive.
    EXPECT_EQ(subject.load([&](qm::Browser& browser) { browser.navigate(a); }),
              new_entry(a, "back off, forward off"));
    throwing.disconnect();
    qm::set_application_error_handler(nullptr);
    // Comparing the whole list also checks the count: an error reported twice would fail.
    EXPECT_EQ(reported, std::vector<std::string>{"bad"});
    EXPECT_EQ(answers(subject.browser()), (Answers{true, a, false, false}));
}

// GoogleTest puts this at the end of the test's name, so each name must be unique in its suite and
// hold only letters, digits and underscores.
std::string name_of(const ::testing::TestParamInfo<Implementation>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Fake, BrowserContract,
                         ::testing::Values(Implementation{
                             "FakeBrowser",
                             [] {
                                 auto fake = std::make_unique<qm::FakeBrowser>();
                                 // Done here because Subject receives only a qm::Browser, through
                                 // which the fake's own methods are out of reach.
                                 fake->answer_loads();
                                 return fake;
                             }}),
                         name_of);
// The same test bodies run here as for the fake, so a changed expectation has to hold for both.
INSTANTIATE_TEST_SUITE_P(Engine, BrowserContract,
                         ::testing::Values(Implementation{
                             "WebKitBrowser",
                             [] { return std::make_unique<qm::WebKitBrowser>(); }}),
                         name_of);

}  // namespace
