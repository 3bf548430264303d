// What a page may load: a local page its own folder and below, the network only when allowed;
// a web page anything.
#include "browser/PageRequestRule.h"

#include <gtest/gtest.h>

namespace {

using qm::RequestVerdict;

// One row of the table. The name becomes the last part of the test's name, so it must be unique
// among the rows and made of letters, digits and underscores, as GoogleTest demands.
struct RequestCase {
    const char* name;
    const char* page;
    const char* request;
    // Opens the network to a local page and nothing more: RootSecrets sets it and a file outside
    // the folder is still refused, while WebPage leaves it false and the web page loads its script
    // all the same.
    bool network_allowed;
    // The two refusals are told apart, so a row fails even when a request is refused for the wrong
    // reason.
    RequestVerdict verdict;
};

class PageRequestRule : public ::testing::TestWithParam<RequestCase> {};

// Leaves out the fourth argument of judge_page_request, so these rows judge a page that has no
// media address of its own.
TEST_P(PageRequestRule, JudgesTheRequest) {
    const RequestCase& c = GetParam();
    EXPECT_EQ(qm::judge_page_request(c.page, c.request, c.network_allowed), c.verdict);
}

// With this page the allowed folder is /home/me/dl/site/, and the rows below are placed around it.
constexpr const char* kPage = "file:///home/me/dl/site/index.html";

// The path has to be decoded and resolved before it is compared, and the folder must match up to
// its slash. EncodedClimb turns %2e%2e into .. and lands on /home/me/dl/x.js; ClimbingBackOut goes
// up twice to /home/me/.bashrc; site2 begins with the letters of site but is another folder. A
// host other than localhost is refused even when its path would fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageRequestRule,
    ::testing::Values(RequestCase{"OwnDocument", kPage, "file:///home/me/dl/site/index.html#top",
                                  false, RequestVerdict::kAllow},
                      RequestCase{"SameFolder", kPage, "file:///home/me/dl/site/style.css", false,
                                  RequestVerdict::kAllow},
                      RequestCase{"Below", kPage, "file:///home/me/dl/site/img/a%20b.png", false,
                                  RequestVerdict::kAllow},
                      RequestCase{"ParentFolder", kPage, "file:///home/me/dl/config.js", false,
                                  RequestVerdict::kRefuseLocal},
                      RequestCase{"SiblingWithSamePrefix", kPage, "file:///home/me/dl/site2/x.js",
                                  false, RequestVerdict::kRefuseLocal},
                      RequestCase{"ClimbingBackOut", kPage, "file:///home/me/dl/site/../../.bashrc",
                                  false, RequestVerdict::kRefuseLocal},
                      RequestCase{"EncodedClimb", kPage, "file:///home/me/dl/site/%2e%2e/x.js",
                                  false, RequestVerdict::kRefuseLocal},
                      RequestCase{"OtherHost", kPage, "file://otherhost/home/me/dl/site/a.png",
                                  false, RequestVerdict::kRefuseLocal},
                      RequestCase{"Localhost", kPage, "file://localhost/home/me/dl/site/a.png",
                                  false, RequestVerdict::kAllow},
                      RequestCase{"RootSecrets", kPage, "file:///root/.ssh/id_rsa", true,
                                  RequestVerdict::kRefuseLocal},
                      RequestCase{"DataAndBlob", kPage, "data:image/png;base64,AAAA", false,
                                  RequestVerdict::kAllow},
                      RequestCase{"Blob", kPage, "blob:null/5c3a", false, RequestVerdict::kAllow},
                      RequestCase{"Loopback", kPage, "http://127.0.0.1:8080/beacon", false,
                                  RequestVerdict::kRefuseNetwork},
                      RequestCase{"WebSocket", kPage, "ws://example.org/", false,
                                  RequestVerdict::kRefuseNetwork},
                      RequestCase{"NetworkOnceAllowed", kPage, "https://example.org/a.png", true,
                                  RequestVerdict::kAllow},
                      RequestCase{"BlankPageToNetwork", "about:blank", "https://example.org/",
                                  false, RequestVerdict::kRefuseNetwork},
                      RequestCase{"BlankPageToFile", "about:blank", "file:///etc/hostname", false,
                                  RequestVerdict::kRefuseLocal},
                      RequestCase{"WebPage", "https://example.org/", "https://cdn.example.net/a.js",
                                  false, RequestVerdict::kAllow},
                      RequestCase{"WebPageToFile", "https://example.org/", "file:///etc/hostname",
                                  false, RequestVerdict::kRefuseLocal}),
    [](const auto& request) { return std::string(request.param.name); });

// A player page is a local page with one exception to the closed network, given as the fourth
// argument.
TEST(PageRequestRuleForAPlayer, LetsThroughItsOneAddressAndNothingElseOnTheLoopback) {
    const std::string page = "file:///home/me/music/song.mp3";
    const std::string media = "http://127.0.0.1:41234/media/00ff/song.mp3";
    EXPECT_EQ(qm::judge_page_request(page, media, false, media), RequestVerdict::kAllow);
    // Each address misses the allowed one by a single kind of change: another file, an added
    // query, another port, or no port and no path. The match is therefore on the whole address,
    // not on its host or its beginning.
    for (const char* other : {"http://127.0.0.1:41234/media/00ff/other.mp3",
                              "http://127.0.0.1:41234/media/00ff/song.mp3?x",
                              "http://127.0.0.1:8080/media/00ff/song.mp3", "http://127.0.0.1/"}) {
        EXPECT_EQ(qm::judge_page_request(page, other, false, media), RequestVerdict::kRefuseNetwork)
            << other;
    }
    // The media address widens nothing for files: /etc/passwd lies outside /home/me/music, so it
    // is refused as local.
    EXPECT_EQ(qm::judge_page_request(page, "file:///etc/passwd", false, media),
              RequestVerdict::kRefuseLocal);
}

}  // namespace
