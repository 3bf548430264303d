// The test double other tests build on: it must record calls faithfully, answer as told and
// emit signals the way the real browser does.
#include "base/Errors.h"
#include "support/FakeBrowser.h"

#include <gtest/gtest.h>

using qm::FakeBrowser;
using Method = FakeBrowser::Method;

namespace {

// text_size is the one read among the four discarded calls below that leaves a record.
// has_document, can_go_back and location leave nothing in methods().
TEST(FakeBrowser, RecordsCallsWithTheirArguments) {
    FakeBrowser browser;
    browser.navigate("/tmp/a.html");
    browser.go_back();
    browser.set_text_size(4);
    browser.copy();
    (void)browser.text_size();
    (void)browser.has_document();
    (void)browser.can_go_back();
    (void)browser.location();

    EXPECT_EQ(browser.methods(),
              (std::vector<Method>{Method::navigate, Method::go_back, Method::set_text_size,
                                   Method::copy, Method::text_size}))
        << "plain reads are not recorded, queries are";
    EXPECT_EQ(browser.navigations(), std::vector<std::string>{"/tmp/a.html"});
    // calls_of filters the record by method and keeps the argument of the call. The size check has
    // to stop the test, because the next line indexes the first element.
    auto sizes = browser.calls_of(Method::set_text_size);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].size, 4);
}

TEST(FakeBrowser, AnswersAndFailsAsTold) {
    FakeBrowser browser;
    // Before a test sets an editing state, the answer equals a value-initialised EditingState.
    EXPECT_EQ(browser.editing_state(), qm::EditingState{});
    browser.set_editing_state({false, true, false});
    EXPECT_EQ(browser.editing_state(), (qm::EditingState{false, true, false}));

    // 2 is the answer given until a test chooses another.
    EXPECT_EQ(browser.text_size(), 2);
    browser.set_text_size_answer(4);
    browser.set_text_size(0);
    EXPECT_EQ(browser.text_size(), 4) << "the answer is the test's, not what was sent";

    // A failure is set per method: reading the size throws from here on, while setting it still
    // works.
    browser.fail(Method::text_size);
    EXPECT_THROW(browser.text_size(), qm::BrowserError);
    EXPECT_NO_THROW(browser.set_text_size(1));
    // location can be made to fail although its calls are not recorded.
    browser.fail(Method::location);
    EXPECT_THROW(browser.location(), qm::BrowserError);
    browser.fail(Method::go_back);
    EXPECT_THROW(browser.go_back(), qm::BrowserError);
    EXPECT_EQ(browser.calls_of(Method::go_back).size(), 1u) << "a failing call is recorded";
    // Passing false lifts the failure, so the same call goes through again.
    browser.fail(Method::go_back, false);
    EXPECT_NO_THROW(browser.go_back());
}

TEST(FakeBrowser, HistoryChangesSetTheAnswersTheyTell) {
    FakeBrowser browser;
    std::vector<std::pair<bool, bool>> told;
    browser.signal_history_changed().connect(
        [&](bool back, bool forward) { told.emplace_back(back, forward); });
    // Raising the signal also stores the two flags, back first and then forward, as the answers of
    // can_go_back and can_go_forward.
    browser.raise_history_changed(true, false);
    EXPECT_TRUE(browser.can_go_back());
    EXPECT_FALSE(browser.can_go_forward());
    browser.raise_history_changed(false, true);
    EXPECT_FALSE(browser.can_go_back());
    EXPECT_TRUE(browser.can_go_forward());
    EXPECT_EQ(told, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
}

TEST(FakeBrowser, SignalHandlerErrorsReachTheErrorHook) {
    std::vector<std::string> reported;
    qm::set_application_error_handler(
        [&](std::exception_ptr error) { reported.push_back(qm::error_message(error)); });
    FakeBrowser browser;
    std::vector<std::string> documents;
    // The exception stays inside the committed signal: it goes to the hook, so complete_navigation
    // carries on and emits finished.
    browser.signal_committed().connect(
        [](const std::string&) { throw qm::InvalidCastError("bad"); });
    browser.signal_finished().connect([&](const std::string& url) { documents.push_back(url); });

    browser.complete_navigation("/tmp/b.html");
    // The hook holds a reference to the local vector, so it is removed before that vector goes
    // away.
    qm::set_application_error_handler(nullptr);

    EXPECT_EQ(reported, std::vector<std::string>{"bad"});
    EXPECT_EQ(documents, std::vector<std::string>{"/tmp/b.html"}) << "the next signal still comes";
    EXPECT_TRUE(browser.has_document());
    EXPECT_EQ(browser.location(), "/tmp/b.html");
}

}  // namespace
