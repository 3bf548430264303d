/*
 * Checks browser logic that needs no window or running engine: turning typed text into a URI and
 * back into a location, text sizes, the name and folder offered for saving, byte counts, and the
 * state of a page load. The conversions are tested mainly through tables whose row names become
 * test names. The table for typed addresses shares one temporary folder, because whether a
 * relative name means a file depends on what exists there. The load state is different: one object
 * is taken through engine events in order, and its expectations depend on the calls made before.
 */
#include "base/Text.h"
#include "browser/SavedPageName.h"
#include "browser/TextSize.h"
#include "browser/address/BrowserAddress.h"
#include "browser/engine/LoadState.h"
#include "support/TempDir.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// This type and the one of the same name in the shown-address tests have different fields; the
// unnamed namespaces keep them apart when both are linked into one program.
struct AddressCase {
    const char* name;
    std::string text;      // "@" stands for the current folder
    std::string expected;  // likewise
};

std::string with_dir(std::string text, const std::string& dir) {
    for (std::size_t at = text.find('@'); at != std::string::npos;
         at = text.find('@', at + dir.size())) {
        text.replace(at, 1, dir);
    }
    return text;
}

class AddressToUriTest : public ::testing::TestWithParam<AddressCase> {
protected:
    // Runs once before the suite's first case, so the rows share these files and must not change
    // them.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<qmtest::TempDir>();
        std::filesystem::create_directories(*dir_ / "sub");
        qmtest::write_file(*dir_ / "sub/page.html", "<p>x</p>");
        // The name holds a space, "#" and "%", which all have to be escaped in a URI; the file
        // must exist, or the text would be taken for a host.
        qmtest::write_file(*dir_ / "a b#1%.html", "<p>x</p>");
    }
    // Removes the folder when the suite ends instead of leaving it to the destruction of statics
    // at exit.
    static void TearDownTestSuite() { dir_.reset(); }
    static std::unique_ptr<qmtest::TempDir> dir_;
};
std::unique_ptr<qmtest::TempDir> AddressToUriTest::dir_;

TEST_P(AddressToUriTest, Converts) {
    const std::string& dir = dir_->path();
    // Both sides get the same folder in place of "@", and that folder is also passed as the
    // current one, so the result does not depend on where the tests are run.
    EXPECT_EQ(qm::address_to_uri(with_dir(GetParam().text, dir), dir),
              with_dir(GetParam().expected, dir));
}

// The rows fix the order of the choices. A known scheme is kept as typed, but "example.com:8080/x"
// shows that a colon alone makes no scheme. An absolute path is a file even if missing; a relative
// one is a file only if it exists, and otherwise becomes a host, as "nothing/here.html" does.
// Paths are tidied as text: "/no/./such//../file.html" loses the dot and the doubled slash, then
// "such" with its "..", leaving "/no/file.html".
INSTANTIATE_TEST_SUITE_P(
    Table, AddressToUriTest,
    ::testing::Values(
        AddressCase{"BlankPage", "about:blank", "about:blank"},
        AddressCase{"HttpKeptWithItsSpaces", "http://example.com/a b", "http://example.com/a b"},
        AddressCase{"SchemeInCapitals", "HTTPS://example.com/", "HTTPS://example.com/"},
        AddressCase{"JavascriptIsAScheme", "javascript:void(0)", "javascript:void(0)"},
        AddressCase{"FileUriKept", "file:///etc/hosts", "file:///etc/hosts"},
        AddressCase{"BareHost", "example.com", "http://example.com"},
        AddressCase{"HostWithPortIsNoScheme", "example.com:8080/x", "http://example.com:8080/x"},
        AddressCase{"LocalhostWithPort", "localhost:80", "http://localhost:80"},
        AddressCase{"BareWord", "quillmere", "http://quillmere"},
        AddressCase{"MissingRelativePath", "nothing/here.html", "http://nothing/here.html"},
        AddressCase{"AbsolutePathEvenIfMissing", "/no/such/file.html", "file:///no/such/file.html"},
        AddressCase{"AbsolutePathTidied", "/no/./such//../file.html", "file:///no/file.html"},
        AddressCase{"ExistingRelativePath", "sub/page.html", "file://@/sub/page.html"},
        AddressCase{"ExistingRelativeFolder", "./sub/../sub", "file://@/sub"},
        AddressCase{"SpaceHashPercentEscaped", "a b#1%.html", "file://@/a%20b%231%25.html"},
        AddressCase{"NonUtf8BytesEscaped", "/tmp/\x82\xa0.html", "file:///tmp/%82%A0.html"},
        AddressCase{"Utf8NameEscaped", "/tmp/日本.html", "file:///tmp/%E6%97%A5%E6%9C%AC.html"}),
    [](const auto& c) { return std::string(c.param.name); });

struct LocationCase {
    const char* name;
    std::string uri;
    std::string expected;
};

class UriToLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(UriToLocationTest, Converts) {
    EXPECT_EQ(qm::uri_to_location(GetParam().uri), GetParam().expected);
}

// A file URI becomes a plain path when its host is empty or localhost and it has no query or
// fragment. A path could not carry those parts, so such URIs come back whole, as do other schemes,
// with their escapes untouched.
INSTANTIATE_TEST_SUITE_P(
    Table, UriToLocationTest,
    ::testing::Values(
        LocationCase{"LocalFile", "file:///tmp/a%20b.html", "/tmp/a b.html"},
        LocationCase{"Localhost", "file://localhost/tmp/x.html", "/tmp/x.html"},
        LocationCase{"NonUtf8Bytes", "file:///tmp/%82%A0.html", "/tmp/\x82\xa0.html"},
        LocationCase{"Root", "file:///", "/"},
        LocationCase{"RemoteHostKept", "file://server/share/x.html", "file://server/share/x.html"},
        LocationCase{"FragmentKept", "file:///tmp/x.html#part", "file:///tmp/x.html#part"},
        LocationCase{"QueryKept", "file:///tmp/x.html?a=1", "file:///tmp/x.html?a=1"},
        LocationCase{"HttpKept", "http://example.com/%20", "http://example.com/%20"},
        LocationCase{"BlankKept", "about:blank", "about:blank"}, LocationCase{"EmptyKept", "", ""}),
    [](const auto& c) { return std::string(c.param.name); });

// A file name goes to the engine and comes back as the same bytes, whatever it holds.
TEST(BrowserAddress, FileNamesRoundTrip) {
    // The names include bytes that are not UTF-8 and characters with a meaning in a URI. The files
    // need not exist, because the path built from them is absolute.
    for (std::string name : {"plain.html", "a b.html", "#top.html", "100%.html", "q?.html",
                             "\x82\xa0\x82\xa2.html", "\xa4\xa2 euc.html", "日本語 #%.html"}) {
        std::string path = "/tmp/dir with space/" + name;
        std::string uri = qm::address_to_uri(path, "/");
        // A bare "#" or "?" would cut the path short by starting a fragment or query: "#top.html"
        // has to travel as "%23top.html".
        EXPECT_EQ(uri.find_first_of(" #?"), std::string::npos) << uri;
        EXPECT_EQ(qm::uri_to_location(uri), path) << uri;
    }
}

// Only a local file's path that is not UTF-8 is one the engine cannot open by its address.
TEST(BrowserAddress, NonUtf8FileUrisAreTold) {
    EXPECT_TRUE(qm::is_non_utf8_file_uri("file:///tmp/%82%A0.html"));
    // The bad byte may also be in a folder's name: %E9 opens a three-byte character, but a slash
    // follows it.
    EXPECT_TRUE(qm::is_non_utf8_file_uri("file:///tmp/caf%E9/index.html"));
    // Each of these misses one condition: the bytes are valid UTF-8, the scheme is not file, a
    // fragment follows, the host is remote, or there is no file at all.
    for (const char* uri :
         {"file:///tmp/%E6%97%A5.html", "file:///tmp/a%20b.html", "http://example.com/%82%A0",
          "file:///tmp/%82.html#part", "file://server/%82.html", "about:blank", ""})
        EXPECT_FALSE(qm::is_non_utf8_file_uri(uri)) << uri;
}

// Such a file goes to the engine under the program's own scheme, with its grant's token, and
// comes back as its path.
TEST(BrowserAddress, TheEngineGetsNonUtf8FilesUnderOurScheme) {
    for (const char* uri : {"file:///tmp/%82%A0%20x.html", "file://localhost/tmp/caf%E9"}) {
        const std::string address = qm::local_file_address("00ff", qm::uri_to_location(uri));
        // A search from the end limited to position 0 matches just at the start, so this tests the
        // prefix: scheme, then the token in the host's place, then the path.
        EXPECT_EQ(address.rfind(std::string(qm::kLocalFileScheme) + "://00ff/tmp/", 0), 0u)
            << address;
        EXPECT_TRUE(g_utf8_validate(address.c_str(), -1, nullptr)) << address;
        // Both forms must lead back to the same bytes; the localhost row shows that the host is
        // gone by then.
        EXPECT_EQ(qm::uri_to_location(address), qm::uri_to_location(uri)) << address;
    }
    // With a fragment the address is no longer just a file's path, so it is kept whole, as a file
    // URI with a fragment is.
    const std::string own = std::string(qm::kLocalFileScheme) + "://00ff/tmp/%82.html#x";
    EXPECT_EQ(qm::uri_to_location(own), own);
}

TEST(TextZoom, EachSizeReadsBackAndSizeTwoIsFullSize) {
    EXPECT_DOUBLE_EQ(qm::text_zoom_factor(2), 1.0);
    for (int level = 0; level < qm::kTextSizeCount; ++level) {
        EXPECT_EQ(qm::text_zoom_level(qm::text_zoom_factor(level)), level);
        // A factor 2% too large still reads back as the same level, so a zoom need not match a
        // size exactly.
        EXPECT_EQ(qm::text_zoom_level(qm::text_zoom_factor(level) * 1.02), level) << "nearest size";
    }
    // Factors far from full size still give a level instead of failing: 0.1 gives 0 and 5.0 gives
    // 4.
    EXPECT_EQ(qm::text_zoom_level(0.1), 0);
    EXPECT_EQ(qm::text_zoom_level(5.0), 4);
}

TEST(saved_page_name, MadeFitForAFileName) {
    EXPECT_EQ(qm::saved_page_name("Report 2024", ".mht"), "Report 2024.mht");
    // A slash would split the name into folders; it and the tab become one underscore each.
    EXPECT_EQ(qm::saved_page_name("a/b\tc", ".html"), "a_b_c.html");
    // Dots and spaces at the front go, since a leading dot would hide the saved file; a title with
    // nothing else in it gets the same substitute name as an empty one.
    EXPECT_EQ(qm::saved_page_name("  ..hidden  ", ".mht"), "hidden.mht");
    EXPECT_EQ(qm::saved_page_name("", ".mht"), "無題.mht");
    EXPECT_EQ(qm::saved_page_name(" . ", ".mht"), "無題.mht");
    EXPECT_EQ(qm::saved_page_name("ok\xff rest", ".mht"), "ok.mht") << "cut at an invalid byte";
}

TEST(saved_page_name, LongTitleCutOnACharacterBoundary) {
    std::string title;
    // The title comes to 300 bytes, well over the 210 allowed with the extension. A cut at an
    // arbitrary byte can split a character: 200 bytes would hold 66 whole ones and two bytes of
    // the next, which the UTF-8 check would catch.
    for (int i = 0; i < 100; ++i) title += "長";  // 3 bytes each
    std::string name = qm::saved_page_name(title, ".mht");
    EXPECT_LE(name.size(), 210u);
    EXPECT_TRUE(g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr));
    // The title is what gets shortened; the extension must survive whole.
    EXPECT_EQ(name.substr(name.size() - 4), ".mht");
}

TEST(PageProperties, ByteCountsAreGroupedInThousands) {
    EXPECT_EQ(qm::format_byte_count(0), "0 バイト");
    EXPECT_EQ(qm::format_byte_count(999), "999 バイト");
    // The first comma comes at 1,000; 999 above and 123,456 below hold the edges of a group.
    EXPECT_EQ(qm::format_byte_count(1000), "1,000 バイト");
    EXPECT_EQ(qm::format_byte_count(123456), "123,456 バイト");
    EXPECT_EQ(qm::format_byte_count(1234567), "1,234,567 バイト");
}

}  // namespace

namespace {

struct OfferCase {
    const char* name;
    // Filled in the rows in the order address or path, MIME type and title, with a fourth value in
    // the one row for a page made to stand for a file.
    qm::ShownDocument shown;
    bool pageForms;
    const char* offered;
    const char* folder;
};

class SaveOfferTest : public ::testing::TestWithParam<OfferCase> {};

TEST_P(SaveOfferTest, KeepsWhatIsShown) {
    // The second argument is the folder for documents from the web; a local document is offered
    // its own folder instead.
    const qm::SaveOffer offer = qm::save_offer(GetParam().shown, "/home/me/Downloads");
    EXPECT_EQ(offer.page_forms, GetParam().pageForms);
    EXPECT_EQ(offer.name, GetParam().offered);
    EXPECT_EQ(offer.folder, GetParam().folder);
}

// HTML and XHTML pages can be saved in page forms and are named after their title; anything else
// keeps its file name. The made page for a.zip is text/html too, yet its flag makes the archive
// the thing to save. A web name is the last part of the path, without its query and unescaped:
// "logo%20x.png?s=1" gives "logo x.png". Since "a%2Fb.txt" unescapes to a name with a slash, that
// slash becomes "_". The leading dot of ".notes" stays, unlike one in a title.
INSTANTIATE_TEST_SUITE_P(
    Documents, SaveOfferTest,
    ::testing::Values(
        OfferCase{"LocalPage",
                  {"/d/page.html", "text/html", "Page title"},
                  true,
                  "Page title.mht",
                  "/d"},
        OfferCase{"LocalXhtmlPage",
                  {"/d/p.xhtml", "application/xhtml+xml", "X"},
                  true,
                  "X.mht",
                  "/d"},
        OfferCase{"Image",
                  {"/d/logo.png", "image/png", "logo.png 160×160 pixels"},
                  false,
                  "logo.png",
                  "/d"},
        OfferCase{"PlainText", {"/d/notes.txt", "text/plain", ""}, false, "notes.txt", "/d"},
        OfferCase{"Pdf", {"/d/a b.pdf", "application/pdf", "Title"}, false, "a b.pdf", "/d"},
        OfferCase{"HiddenFile", {"/d/.notes", "text/plain", ""}, false, ".notes", "/d"},
        OfferCase{"MadePageForAnArchive",
                  {"/d/a.zip", "text/html", "a.zip", true},
                  false,
                  "a.zip",
                  "/d"},
        OfferCase{"WebPage",
                  {"http://example.org/a/b.html", "text/html", "Web"},
                  true,
                  "Web.mht",
                  "/home/me/Downloads"},
        OfferCase{"WebImage",
                  {"http://example.org/i/logo%20x.png?s=1", "image/png", "logo x.png (1×1)"},
                  false,
                  "logo x.png",
                  "/home/me/Downloads"},
        OfferCase{"WebNameWithASlash",
                  {"http://example.org/i/a%2Fb.txt", "text/plain", ""},
                  false,
                  "a_b.txt",
                  "/home/me/Downloads"},
        OfferCase{"WebWithoutAName",
                  {"http://example.org/", "text/plain", ""},
                  false,
                  "無題",
                  "/home/me/Downloads"}),
    [](const ::testing::TestParamInfo<OfferCase>& p) { return p.param.name; });

}  // namespace

// The engine's events for a response replaced by the page naming the file: the ignored load
// fails and finishes unheard, then the made page commits and finishes as the one load.
TEST(LoadState, AReplacedResponseIsHeardAsOneLoadOfTheMadePage) {
    using Document = qm::LoadState::Document;
    using Response = qm::LoadState::Response;
    qm::LoadState load;
    // The request counts as asked from here until the engine reports a start.
    load.begin("file:///d/a.bin");
    EXPECT_TRUE(load.asked());
    EXPECT_EQ(load.asked_address(), "file:///d/a.bin");
    load.replace_response(Document::naming_page);
    EXPECT_EQ(load.response(), Response::replacing);
    // True means the event is swallowed. This must come after replace_response, which sets the
    // state that makes the failure an expected one, and it leaves the finish of the same load
    // still to be ignored.
    EXPECT_TRUE(load.on_failed(true));
    EXPECT_EQ(load.response(), Response::ignored_load_end);
    EXPECT_TRUE(load.on_finished()) << "the ignored load's end is not passed on";
    load.on_started();
    // The start belongs to the made page, and it is what ends the asking; the ignored load had its
    // failure and finish before it.
    EXPECT_FALSE(load.asked());
    load.on_committed();
    EXPECT_EQ(load.shown(), Document::naming_page);
    // The same call returned true above: one finish was swallowed, and this one, for the made
    // page, is passed on.
    EXPECT_FALSE(load.on_finished());

    // A later request keeps the address asked before unless it names one; its own document is
    // the engine's until said otherwise, and a failure of another kind is heard.
    load.begin(std::nullopt);
    EXPECT_EQ(load.asked_address(), "file:///d/a.bin");
    load.replace_response();
    // A failure that is not the expected one ends the replacement, and the response belongs to the
    // engine again.
    EXPECT_FALSE(load.on_failed(false));
    EXPECT_EQ(load.response(), Response::engine);
    load.on_committed();
    // The naming page of the first load must not carry over to this one.
    EXPECT_EQ(load.shown(), Document::other);
    // An empty address is still a named one, so it clears what was asked before, where
    // std::nullopt kept it.
    load.begin("");
    EXPECT_TRUE(load.asked_address().empty());
}
