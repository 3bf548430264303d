// The test double other tests build on: it must record calls faithfully, answer as told and
// deliver events the way the real browser does.
#include "platform/Errors.h"
#include "platform/FakeBrowser.h"

#include <gtest/gtest.h>

using qm::FakeBrowser;
using qm::OleVariant;

namespace {

TEST(FakeBrowser, RecordsCallsWithTheirArguments) {
    FakeBrowser browser;
    browser.Navigate("/tmp/a.html");
    browser.GoBack();
    OleVariant in(4);
    browser.ExecWB(qm::OLECMDID_ZOOM, qm::OLECMDEXECOPT_DONTPROMPTUSER, &in, nullptr);
    browser.ExecWB(qm::OLECMDID_COPY, qm::OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr);

    ASSERT_EQ(browser.Calls().size(), 4u);
    EXPECT_EQ(browser.Navigations(), std::vector<std::string>{"/tmp/a.html"});
    EXPECT_EQ(browser.Calls()[1].method, FakeBrowser::Method::GoBack);
    auto exec = browser.CallsOf(FakeBrowser::Method::ExecWB);
    ASSERT_EQ(exec.size(), 2u);
    EXPECT_EQ(exec[0].cmd, qm::OLECMDID_ZOOM);
    EXPECT_EQ(exec[0].option, qm::OLECMDEXECOPT_DONTPROMPTUSER);
    EXPECT_EQ(exec[0].in, OleVariant(4));
    EXPECT_FALSE(exec[0].outPassed);
    EXPECT_FALSE(exec[1].in.has_value())
        << "an omitted in argument is told apart from an empty one";
}

TEST(FakeBrowser, AnswersAndFailsAsTold) {
    FakeBrowser browser;
    EXPECT_EQ(browser.QueryStatusWB(qm::OLECMDID_COPY), 0);
    browser.SetStatus(qm::OLECMDID_COPY, qm::OLECMDF_SUPPORTED);
    EXPECT_EQ(browser.QueryStatusWB(qm::OLECMDID_COPY), qm::OLECMDF_SUPPORTED);

    OleVariant empty, out(9);
    browser.ExecWB(qm::OLECMDID_ZOOM, qm::OLECMDEXECOPT_DONTPROMPTUSER, &empty, &out);
    EXPECT_EQ(out, OleVariant(9)) << "out is left alone until an answer is set";
    browser.SetExecOut(qm::OLECMDID_ZOOM, std::monostate{});
    browser.ExecWB(qm::OLECMDID_ZOOM, qm::OLECMDEXECOPT_DONTPROMPTUSER, &empty, &out);
    EXPECT_EQ(out, OleVariant()) << "an empty answer empties out";

    browser.FailCommand(qm::OLECMDID_ZOOM);
    EXPECT_THROW(browser.ExecWB(qm::OLECMDID_ZOOM, qm::OLECMDEXECOPT_DONTPROMPTUSER, &empty, &out),
                 qm::EOleError);
    EXPECT_NO_THROW(browser.QueryStatusWB(qm::OLECMDID_COPY));
    browser.Fail(FakeBrowser::Method::LocationURL);
    EXPECT_THROW(browser.LocationURL(), qm::EOleError);
    browser.Fail(FakeBrowser::Method::GoBack);
    EXPECT_THROW(browser.GoBack(), qm::EOleError);
    EXPECT_EQ(browser.CallsOf(FakeBrowser::Method::GoBack).size(), 1u)
        << "a failing call is recorded";
}

TEST(FakeBrowser, EventHandlerErrorsReachTheErrorHook) {
    std::vector<std::string> reported;
    qm::SetApplicationErrorHandler(
        [&](std::exception_ptr error) { reported.push_back(qm::ErrorMessage(error)); });
    FakeBrowser browser;
    std::vector<std::string> documents;
    browser.NavigateComplete2.connect([](const std::string&) { throw qm::EInvalidCast("bad"); });
    browser.DocumentComplete.connect([&](const std::string& url) { documents.push_back(url); });

    browser.CompleteNavigation("/tmp/b.html");
    qm::SetApplicationErrorHandler(nullptr);

    EXPECT_EQ(reported, std::vector<std::string>{"bad"});
    EXPECT_EQ(documents, std::vector<std::string>{"/tmp/b.html"}) << "the next event still comes";
    EXPECT_TRUE(browser.HasDocument());
    EXPECT_EQ(browser.LocationURL(), "/tmp/b.html");
}

}  // namespace
