// The test double other tests build on: it must record calls faithfully, answer as told and
// deliver events the way the real browser does.
#include "base/Errors.h"
#include "support/FakeBrowser.h"

#include <gtest/gtest.h>

using qm::FakeBrowser;
using qm::OleVariant;

namespace {

TEST(FakeBrowser, RecordsCallsWithTheirArguments) {
    FakeBrowser browser;
    browser.navigate("/tmp/a.html");
    browser.go_back();
    OleVariant in(4);
    browser.exec_wb(qm::OLECMDID_ZOOM, qm::OLECMDEXECOPT_DONTPROMPTUSER, &in, nullptr);
    browser.exec_wb(qm::OLECMDID_COPY, qm::OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr);

    ASSERT_EQ(browser.calls().size(), 4u);
    EXPECT_EQ(browser.navigations(), std::vector<std::string>{"/tmp/a.html"});
    EXPECT_EQ(browser.calls()[1].method, FakeBrowser::Method::go_back);
    auto exec = browser.calls_of(FakeBrowser::Method::exec_wb);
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
    EXPECT_EQ(browser.query_status_wb(qm::OLECMDID_COPY), 0);
    browser.set_status(qm::OLECMDID_COPY, qm::OLECMDF_SUPPORTED);
    EXPECT_EQ(browser.query_status_wb(qm::OLECMDID_COPY), qm::OLECMDF_SUPPORTED);

    OleVariant empty, out(9);
    browser.exec_wb(qm::OLECMDID_ZOOM, qm::OLECMDEXECOPT_DONTPROMPTUSER, &empty, &out);
    EXPECT_EQ(out, OleVariant(9)) << "out is left alone until an answer is set";
    browser.set_exec_out(qm::OLECMDID_ZOOM, std::monostate{});
    browser.exec_wb(qm::OLECMDID_ZOOM, qm::OLECMDEXECOPT_DONTPROMPTUSER, &empty, &out);
    EXPECT_EQ(out, OleVariant()) << "an empty answer empties out";

    browser.fail_command(qm::OLECMDID_ZOOM);
    EXPECT_THROW(browser.exec_wb(qm::OLECMDID_ZOOM, qm::OLECMDEXECOPT_DONTPROMPTUSER, &empty, &out),
                 qm::BrowserError);
    EXPECT_NO_THROW(browser.query_status_wb(qm::OLECMDID_COPY));
    browser.fail(FakeBrowser::Method::location_url);
    EXPECT_THROW(browser.location_url(), qm::BrowserError);
    browser.fail(FakeBrowser::Method::go_back);
    EXPECT_THROW(browser.go_back(), qm::BrowserError);
    EXPECT_EQ(browser.calls_of(FakeBrowser::Method::go_back).size(), 1u)
        << "a failing call is recorded";
}

TEST(FakeBrowser, EventHandlerErrorsReachTheErrorHook) {
    std::vector<std::string> reported;
    qm::set_application_error_handler(
        [&](std::exception_ptr error) { reported.push_back(qm::error_message(error)); });
    FakeBrowser browser;
    std::vector<std::string> documents;
    browser.NavigateComplete2.connect([](const std::string&) { throw qm::InvalidCastError("bad"); });
    browser.document_complete.connect([&](const std::string& url) { documents.push_back(url); });

    browser.complete_navigation("/tmp/b.html");
    qm::set_application_error_handler(nullptr);

    EXPECT_EQ(reported, std::vector<std::string>{"bad"});
    EXPECT_EQ(documents, std::vector<std::string>{"/tmp/b.html"}) << "the next event still comes";
    EXPECT_TRUE(browser.has_document());
    EXPECT_EQ(browser.location_url(), "/tmp/b.html");
}

}  // namespace
