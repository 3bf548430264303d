// What a page may load: a local page its own folder and below, on real paths, the network only
// when allowed; a web page anything of the web; no page the program's own addresses.
#include "browser/address/AddressGrants.h"
#include "browser/address/PageRequestRule.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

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

qm::PageDocument document(const std::string& uri, bool network_allowed = false) {
    qm::PageDocument page;
    page.uri = uri;
    page.network_allowed = network_allowed;
    page.token = qm::document_token("secret", uri);
    return page;
}

TEST_P(PageRequestRule, JudgesTheRequest) {
    const RequestCase& c = GetParam();
    EXPECT_EQ(qm::judge_page_request(document(c.page, c.network_allowed), c.request), c.verdict);
}

constexpr const char* kPage = "file:///home/me/dl/site/index.html";
constexpr RequestVerdict kFolder = RequestVerdict::kServeFromFolder;
constexpr RequestVerdict kLocal = RequestVerdict::kRefuseLocal;
constexpr RequestVerdict kNetwork = RequestVerdict::kRefuseNetwork;
constexpr RequestVerdict kAllow = RequestVerdict::kAllow;

INSTANTIATE_TEST_SUITE_P(
    Cases, PageRequestRule,
    ::testing::Values(
        RequestCase{"OwnDocument", kPage, "file:///home/me/dl/site/index.html#top", false, kAllow},
        RequestCase{"SameFolder", kPage, "file:///home/me/dl/site/style.css", false, kFolder},
        RequestCase{"FragmentOfAFolderFile", kPage, "file:///home/me/dl/site/sprite.svg#icon",
                    false, kFolder},
        RequestCase{"Below", kPage, "file:///home/me/dl/site/img/a%20b.png", false, kFolder},
        RequestCase{"ParentFolder", kPage, "file:///home/me/dl/config.js", false, kLocal},
        RequestCase{"SiblingWithSamePrefix", kPage, "file:///home/me/dl/site2/x.js", false, kLocal},
        RequestCase{"ClimbingBackOut", kPage, "file:///home/me/dl/site/../../.bashrc", false,
                    kLocal},
        RequestCase{"EncodedClimb", kPage, "file:///home/me/dl/site/%2e%2e/x.js", false, kLocal},
        RequestCase{"OtherHost", kPage, "file://otherhost/home/me/dl/site/a.png", false, kLocal},
        RequestCase{"Localhost", kPage, "file://localhost/home/me/dl/site/a.png", false, kFolder},
        RequestCase{"RootSecrets", kPage, "file:///root/.ssh/id_rsa", true, kLocal},
        // A scheme's letters may be of either case: this is still a file.
        RequestCase{"CapitalFileScheme", kPage, "FILE:///etc/passwd", true, kLocal},
        // A file's path ends where its query begins.
        RequestCase{"ClimbingBeforeAQuery", kPage, "file:///home/me/dl/site/..?x", true, kLocal},
        RequestCase{"DataAndBlob", kPage, "data:image/png;base64,AAAA", false, kAllow},
        RequestCase{"Blob", kPage, "blob:null/5c3a", false, kAllow},
        RequestCase{"Loopback", kPage, "http://127.0.0.1:8080/beacon", false, kNetwork},
        RequestCase{"WebSocket", kPage, "ws://example.org/", false, kNetwork},
        RequestCase{"NetworkOnceAllowed", kPage, "https://example.org/a.png", true, kAllow},
        RequestCase{"BlankPageToNetwork", "about:blank", "https://example.org/", false, kNetwork},
        RequestCase{"BlankPageToFile", "about:blank", "file:///etc/hostname", false, kLocal},
        RequestCase{"WebPage", "https://example.org/", "https://cdn.example.net/a.js", false,
                    kAllow},
        RequestCase{"WebPageToFile", "https://example.org/", "file:///etc/hostname", false, kLocal},
        // A document a local page made is a local page, whatever its address says.
        RequestCase{"BlobPageOfALocalPage", "blob:null/5c3a", "http://127.0.0.1:9/", false,
                    kNetwork},
        RequestCase{"BlobPageToFile", "blob:null/5c3a", "file:///home/me/dl/site/a.png", false,
                    kLocal},
        RequestCase{"BlobPageOfAWebPage", "blob:https://example.org/5c3a",
                    "https://example.org/a.png", false, kAllow},
        RequestCase{"DataPage", "data:text/html,x", "http://127.0.0.1:9/", false, kNetwork},
        RequestCase{"NonUtf8PageToNetwork", "quillmere-file://00ff/tmp/%82.html",
                    "http://127.0.0.1:9/", false, kNetwork},
        RequestCase{"NonUtf8PageToItsFolder", "quillmere-file://00ff/tmp/%82.html",
                    "file:///tmp/a.png", false, kLocal},
        // The program's own addresses belong to the documents they were granted to.
        RequestCase{"WebPageToWholeText", "https://example.org/",
                    "quillmere-text://00ff/etc/shadow?charset=UTF-8", false, kLocal},
        RequestCase{"LocalPageToWholeText", kPage, "quillmere-text://00ff/etc/shadow?charset=UTF-8",
                    true, kLocal},
        RequestCase{"WebPageToOurFiles", "https://example.org/", "quillmere-file://00ff/etc/passwd",
                    false, kLocal},
        RequestCase{"ForgedFolderAddress", kPage, "quillmere-local://00ff/etc/passwd", false,
                    kLocal},
        RequestCase{"ViewerOfALocalPage", kPage, "webkit-pdfjs-viewer://pdfjs/web/viewer.html",
                    false, kLocal},
        RequestCase{"ViewerOfAWebPage", "https://example.org/a.pdf",
                    "webkit-pdfjs-viewer://pdfjs/web/viewer.html", false, kAllow}),
    [](const auto& request) { return std::string(request.param.name); });

TEST(PageRequestRuleForAPlayer, LetsThroughItsOneAddressAndNothingElseOnTheLoopback) {
    qm::PageDocument page = document("file:///home/me/music/song.mp3");
    page.media_address = "http://127.0.0.1:41234/media/00ff/song.mp3";
    EXPECT_EQ(qm::judge_page_request(page, page.media_address), kAllow);
    for (const char* other : {"http://127.0.0.1:41234/media/00ff/other.mp3",
                              "http://127.0.0.1:41234/media/00ff/song.mp3?x",
                              "http://127.0.0.1:8080/media/00ff/song.mp3", "http://127.0.0.1/"}) {
        EXPECT_EQ(qm::judge_page_request(page, other), kNetwork) << other;
    }
    EXPECT_EQ(qm::judge_page_request(page, "file:///etc/passwd"), kLocal);
}

// A font's page reaches its faces under the address granted it; no page reaches another's.
TEST(PageRequestRuleForAFont, LetsThroughItsFacesAndNoOtherProgramAddress) {
    qm::PageDocument page = document("file:///home/me/fonts/a.ttc");
    page.font_address = "quillmere-font://00ff/";
    for (const char* face : {"quillmere-font://00ff/0", "quillmere-font://00ff/1"})
        EXPECT_EQ(qm::judge_page_request(page, face), kAllow) << face;
    for (const char* other : {"quillmere-font://00fe/0", "quillmere-font://00ff0/0",
                              "quillmere-font://00ff", "quillmere-text://00ff/0"})
        EXPECT_EQ(qm::judge_page_request(page, other), kLocal) << other;
    EXPECT_EQ(qm::judge_page_request(document("file:///home/me/fonts/b.ttf"),
                                     "quillmere-font://00ff/0"),
              kLocal);
}

// The PDF the program shows gets the engine's viewer; any other local page does not.
TEST(PageRequestRuleForAPdf, LetsTheViewerInForThatDocumentAlone) {
    qm::PageDocument pdf = document("file:///home/me/dl/paper.pdf");
    pdf.pdf_viewer = true;
    EXPECT_EQ(qm::judge_page_request(pdf, "webkit-pdfjs-viewer://pdfjs/build/pdf.mjs"), kAllow);
    EXPECT_EQ(qm::judge_page_request(pdf, "http://127.0.0.1:9/"), kNetwork);
}

// A file of the folder is asked for from the program under the document's token, which only
// the secret makes: a page that writes such an address with another token gets nothing.
TEST(PageRequestRuleForFolderFiles, GoThroughTheDocumentsToken) {
    const qm::PageDocument page = document(kPage);
    EXPECT_EQ(page.token, qm::document_token("secret", std::string(kPage) + "#part"));
    EXPECT_NE(page.token, qm::document_token("other secret", kPage));
    EXPECT_NE(page.token, qm::document_token("secret", "file:///home/me/dl/site/other.html"));
    EXPECT_EQ(page.token.size(), 32u);

    const std::string address =
        qm::local_resource_address(page.token, "file:///home/me/dl/site/img/a%20b.png");
    EXPECT_EQ(address, "quillmere-local://" + page.token + "/home/me/dl/site/img/a%20b.png");
    EXPECT_EQ(qm::judge_page_request(page, address), kAllow) << "asked again from a frame";
    const auto parsed = qm::parse_local_resource_address(address);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->token, page.token);
    EXPECT_EQ(parsed->path, "/home/me/dl/site/img/a b.png");
    for (const char* bad : {"quillmere-local://t", "quillmere-local:///etc/passwd",
                            "quillmere-local://t/a/%2e%2e/etc/passwd", "quillmere-local://t/a%00b",
                            "file:///etc/passwd"})
        EXPECT_FALSE(qm::parse_local_resource_address(bad)) << bad;
}

// A style sheet asked for with a query ("a.css?v=2") is the file before it, as the engine reads
// the address.
TEST(PageRequestRuleForFolderFiles, AQueryIsNoPartOfTheFile) {
    const qm::PageDocument page = document(kPage);
    const std::string asked = "file:///home/me/dl/site/a.css?v=2";
    EXPECT_EQ(qm::judge_page_request(page, asked), kFolder);
    EXPECT_EQ(qm::local_resource_address(page.token, asked),
              "quillmere-local://" + page.token + "/home/me/dl/site/a.css");
}

// The folder rule resolves links: one that leads out is outside, one that stays in is inside.
TEST(RealPathInFolder, FollowsLinksToWhereTheyLead) {
    qmtest::TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir / "site/inner");
    fs::create_directories(dir / "sibling");
    for (const char* file : {"site/page.html", "site/inner/a.png", "sibling/secret.txt"})
        qmtest::write_file(dir / file, "x");
    fs::create_directory_symlink("/", dir / "site/root");
    fs::create_directory_symlink(dir / "sibling", dir / "site/next-door");
    fs::create_directory_symlink("inner", dir / "site/also-inner");
    fs::create_symlink(dir / "sibling/secret.txt", dir / "site/secret.txt");
    const std::string page = dir / "site/page.html";
    struct Case {
        const char* request;
        bool inside;
    };
    for (const Case& c : {Case{"site/inner/a.png", true}, Case{"site/also-inner/a.png", true},
                          Case{"site/page.html", true}, Case{"site/root/etc/passwd", false},
                          Case{"site/next-door/secret.txt", false}, Case{"site/secret.txt", false},
                          Case{"sibling/secret.txt", false}, Case{"site/missing.png", false}}) {
        EXPECT_EQ(qm::real_path_in_folder(page, dir / c.request).has_value(), c.inside)
            << c.request;
    }
    EXPECT_EQ(*qm::real_path_in_folder(page, dir / "site/also-inner/a.png"),
              fs::canonical(dir / "site/inner/a.png").string());
    // A page reached through a link to its folder keeps that folder's real contents.
    fs::create_directory_symlink(dir / "site", dir / "alias");
    EXPECT_TRUE(qm::real_path_in_folder(dir / "alias/page.html", dir / "alias/inner/a.png"));
    EXPECT_FALSE(qm::real_path_in_folder(dir / "alias/page.html", dir / "alias/root/etc/passwd"));
}

// Every grant is live only in its own view and only until another document is shown there;
// going back revives it.
TEST(AddressGrants, AreLiveForTheirDocumentInTheirViewAlone) {
    qm::AddressGrants grants;
    int view = 0, other = 0;
    const std::string a = grants.grant(&view, {"/tmp/a.txt", "UTF-8"});
    const std::string b = grants.grant(&view, {"/tmp/b.txt", ""});
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 32u);
    ASSERT_TRUE(grants.find(a, &view));
    EXPECT_EQ(grants.find(a, &view)->path, "/tmp/a.txt");
    EXPECT_FALSE(grants.find(a, &other)) << "another view";
    EXPECT_FALSE(grants.find("", &view));
    EXPECT_FALSE(grants.find(a.substr(1), &view));
    grants.retire_except(&view, b);
    EXPECT_FALSE(grants.find(a, &view));
    EXPECT_TRUE(grants.find(b, &view));
    EXPECT_FALSE(grants.revive(a, &other));
    EXPECT_TRUE(grants.revive(a, &view));
    EXPECT_TRUE(grants.find(a, &view));
    grants.forget(&view);
    EXPECT_FALSE(grants.find(b, &view));
    EXPECT_FALSE(grants.revive(b, &view));
    EXPECT_EQ(qm::address_token("quillmere-text://" + a + "/tmp/a.txt?charset=UTF-8"), a);
}

// Walking many files retires a grant per file; only the latest retired ones are kept for going
// back, and never at the cost of a grant still live.
TEST(AddressGrants, KeepTheLatestRetiredOnesAndEveryLiveOne) {
    qm::AddressGrants grants;
    int view = 0, other = 0;
    const std::string live = grants.grant(&other, {"/tmp/shown.txt", ""});
    std::vector<std::string> walked;
    for (std::size_t i = 0; i < 2 * qm::AddressGrants::kKept; ++i) {
        walked.push_back(grants.grant(&view, {"/tmp/" + std::to_string(i), ""}));
        grants.retire_except(&view, walked.back());
    }
    EXPECT_TRUE(grants.find(live, &other));
    EXPECT_TRUE(grants.find(walked.back(), &view));
    const std::size_t kept = qm::AddressGrants::kKept - 2;  // beside the two live ones
    EXPECT_TRUE(grants.revive(walked[walked.size() - 1 - kept], &view));
    EXPECT_FALSE(grants.revive(walked[walked.size() - 2 - kept], &view)) << "gone for good";
    EXPECT_FALSE(grants.revive(walked.front(), &view));
}

}  // namespace
