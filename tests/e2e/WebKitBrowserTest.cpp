// The real engine on local files: loading and its events, text encodings, history, and the
// page commands that need no dialog.
#include "BrowserHarness.h"
#include "RecordingServer.h"
#include "browser/engine/context/BrowserContext.h"

#include "base/Errors.h"
#include "base/GHandles.h"
#include "browser/engine/LoadFailure.h"
#include "browser/engine/windows/PagePrintJob.h"
#include "support/ModalAnswers.h"

#include <gdkmm/pixbuf.h>
#include <glibmm/main.h>
#include <gtkmm/filechooserdialog.h>

#include <glib.h>
#include <gtk/gtkunixprint.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

using qm::GErrorPtr;
using qm::out_ptr;
using qmtest::BrowserEvent;
using qmtest::BrowserHarness;
using qmtest::TempDir;
using qmtest::write_file;

namespace {

// Neither argument is escaped: later tests pass markup in the body (line breaks, a text area), so
// plain text holding a less-than sign or an ampersand must be escaped by the caller. The declared
// charset keeps Japanese text from depending on the engine's guess.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body><p>" + body + "</p></body></html>";
}

// Page setup is the one page command that needs no document; the others refuse before any
// dialog opens.
TEST(WebKitBrowser, WithoutADocumentOnlyPageSetupIsAvailable) {
    BrowserHarness h;
    EXPECT_FALSE(h.browser.has_document());
    EXPECT_EQ(h.browser.location(), "");
    EXPECT_EQ(h.browser.editing_state(), qm::EditingState{});
    EXPECT_FALSE(h.browser.can_go_back());
    EXPECT_FALSE(h.browser.can_go_forward());
    // Commands without arguments or result share one signature, so one loop can check them through
    // member pointers and print the name of the one that did not throw. Text size has other
    // signatures and is checked after the loop.
    const std::pair<const char*, void (qm::Browser::*)()> commands[] = {
        {"save_as", &qm::Browser::save_as},
        {"print", &qm::Browser::print},
        {"print_preview", &qm::Browser::print_preview},
        {"show_properties", &qm::Browser::show_properties},
        {"cut", &qm::Browser::cut},
        {"copy", &qm::Browser::copy},
        {"paste", &qm::Browser::paste},
        {"select_all", &qm::Browser::select_all},
        {"go_back", &qm::Browser::go_back},
        {"go_forward", &qm::Browser::go_forward},
    };
    qm::Browser& browser = h.browser;
    for (auto [name, command] : commands) {
        EXPECT_THROW((browser.*command)(), qm::BrowserError) << name;
    }
    EXPECT_THROW((void)h.browser.text_size(), qm::BrowserError);
    // 2 is a level the browser accepts once a page is shown (TextSizeIsSetAndReadBack sets it), so
    // the throw here comes from the missing document and not from a bad level.
    EXPECT_THROW(h.browser.set_text_size(2), qm::BrowserError);
    EXPECT_EQ(h.browser.own_window_count(), 0u) << "no dialog opened";
    EXPECT_TRUE(h.events.empty()) << "starting the engine loads nothing";
}

// The name holds what a URI must escape, and still comes back as it was.
TEST(WebKitBrowser, LocalFileIsReportedByItsPath) {
    TempDir dir;
    // In a URI a bare "#" would begin a fragment and "%" an escape, so an unescaped name would be
    // cut off after "日本 ". The space and the Japanese letters need escaping as well.
    std::string path = dir / "日本 #1 100%.html";
    write_file(path, page("First", "Hello"));
    BrowserHarness h;
    ASSERT_TRUE(h.load(path));

    EXPECT_TRUE(h.browser.has_document());
    EXPECT_EQ(h.browser.location(), path);
    ASSERT_EQ(h.of("Committed").size(), 1u);
    ASSERT_EQ(h.of("Finished").size(), 1u);
    EXPECT_EQ(h.of("Committed")[0].text, path);
    EXPECT_EQ(h.of("Finished")[0].text, path);
    // Events of all kinds sit in one list in order of arrival, so comparing the two positions
    // compares times: the commit must come before the finish. The size checks above make sure that
    // there is one of each to find.
    auto navigate = std::find(h.events.begin(), h.events.end(), BrowserEvent{"Committed", path});
    auto document = std::find(h.events.begin(), h.events.end(), BrowserEvent{"Finished", path});
    EXPECT_LT(navigate, document);
    // Only the first and the last status are fixed. What is reported between them is left open.
    EXPECT_EQ(h.of("Status").front(), (BrowserEvent{"Status", "読み込み中..."}));
    EXPECT_EQ(h.of("Status").back(), (BrowserEvent{"Status", "完了"}));
    EXPECT_EQ(h.evaluate("document.body.innerText"), "Hello");
}

TEST(WebKitBrowser, HoveringALinkShowsItsAddressUntilThePointerLeaves) {
    TempDir dir;
    // The page notes where it last saw the pointer: the engine has then handled that move.
    write_file(dir / "page.html",
               "<html><body style='margin:0;height:100vh' onmousemove='window.seen = "
               "event.clientX + \",\" + event.clientY'><a href='next.html' style='display:block;"
               "height:200px'>next</a></body></html>");
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "page.html"));
    ASSERT_TRUE(h.wait_until_ready_for_input());
    std::string link = "file://" + dir.path() + "/next.html";
    auto lastStatus = [&] { return h.of("Status").back().text; };
    auto move = [&](int x, int y) {
        h.move_pointer(x, y);
        const std::string at = std::to_string(x) + "," + std::to_string(y);
        return qmtest::run_until([&] { return h.evaluate("window.seen") == at; });
    };

    ASSERT_TRUE(move(100, 100));
    EXPECT_TRUE(qmtest::run_until([&] { return lastStatus() == link; })) << lastStatus();
    ASSERT_TRUE(move(100, 400));
    EXPECT_TRUE(qmtest::run_until([&] { return lastStatus().empty(); })) << lastStatus();
    const std::vector<BrowserEvent> before = h.of("Status");
    // What the page reports of a move comes before its answer to a later script.
    ASSERT_TRUE(move(120, 450));
    EXPECT_EQ(h.of("Status"), before) << "moving about outside links reports nothing";
}

// The program waits for a finished load; a page that cannot load must still report one.
TEST(WebKitBrowser, FailedLoadStillCompletesWithItsAddress) {
    TempDir dir;
    std::string missing = dir / "missing.html";
    BrowserHarness h;
    ASSERT_TRUE(h.load(missing));
    EXPECT_EQ(h.of("Finished").front().text, missing);
    // The finished report and the page that explains the failure are separate steps, so the
    // document is waited for and not expected to be there as soon as load() returns.
    EXPECT_TRUE(qmtest::run_until([&] { return h.browser.has_document(); }))
        << "a page saying so is shown";
    EXPECT_EQ(h.of("Committed").front().text, missing);
}

// The page is ours, in Japanese, under the address that failed, in the history entry the
// failed load already had.
TEST(WebKitBrowser, AMissingFileShowsOurPageUnderItsAddressOnceInTheHistory) {
    TempDir dir;
    const std::string first = dir / "first.html";
    // The name holds characters that mean something in HTML. If the page inserted it unescaped,
    // the innerText check below would not find the path as it is written here.
    const std::string missing = dir / "gone <&>.html";
    write_file(first, page("First", "one"));
    BrowserHarness h;
    ASSERT_TRUE(h.load(first));
    ASSERT_TRUE(h.load(missing));
    // The finished report may come while the first page still answers scripts, so the title is
    // polled until it is no longer "First". Reading it at once could test the wrong document.
    ASSERT_TRUE(qmtest::run_until([&] { return h.evaluate("document.title") != "First"; }));
    EXPECT_EQ(h.evaluate("document.title"), qm::failed_load_title(qm::LoadFailure::not_found));
    EXPECT_NE(h.evaluate("document.body.innerText").find(missing), std::string::npos);
    EXPECT_EQ(h.browser.location(), missing);
    EXPECT_EQ(h.of("Committed").back().text, missing);
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(h.browser.view());
    // One entry for first.html and one for the failed address. A page of ours with an entry of its
    // own would make three, and going back would then land on the missing file again and not on
    // first.html.
    EXPECT_EQ(webkit_back_forward_list_get_length(list), 2u);
    EXPECT_EQ(h.last_history_state("back"), "back on");
    // Counted before going back, so that the wait below is for a new report and is not met by the
    // ones already recorded.
    std::size_t finished = h.of("Finished").size();
    h.browser.go_back();
    ASSERT_TRUE(h.wait_for_documents(finished + 1));
    EXPECT_EQ(h.browser.location(), first);
}

// A server that turns the connection away: nothing listens on the port any more.
TEST(WebKitBrowser, ARefusedConnectionIsSaidInJapanese) {
    GErrorPtr error;
    auto listener = qm::GObjectRef<GSocketListener>::adopt(g_socket_listener_new());
    // The system picks a free port and the call returns it, or 0 on failure. Closing the listener
    // leaves a loopback port that refuses at once, so the test needs no fixed port number and
    // waits for no timeout.
    guint16 port = g_socket_listener_add_any_inet_port(listener.get(), nullptr, out_ptr(error));
    // The streamed message is evaluated only if the assertion fails, so the null error of a
    // successful call is never read.
    ASSERT_NE(port, 0) << error->message;
    g_socket_listener_close(listener.get());
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
    BrowserHarness h;
    ASSERT_TRUE(h.load(address));
    ASSERT_TRUE(qmtest::run_until([&] { return h.browser.has_document(); }));
    // A document can exist before its title does, so both are waited for before the title is
    // compared.
    ASSERT_TRUE(qmtest::run_until([&] { return h.evaluate("document.title") != ""; }));
    EXPECT_EQ(h.evaluate("document.title"), qm::failed_load_title(qm::LoadFailure::refused));
    EXPECT_EQ(h.browser.location(), address);
}

// A port the engine refuses to connect to (discard, here) is said as such, not left blank.
TEST(WebKitBrowser, ARestrictedPortIsSaidInJapanese) {
    const std::string address = "http://127.0.0.1:9/";
    BrowserHarness h;
    ASSERT_TRUE(h.load(address));
    ASSERT_TRUE(qmtest::run_until([&] { return h.browser.has_document(); }));
    ASSERT_TRUE(qmtest::run_until([&] { return h.evaluate("document.title") != ""; }));
    EXPECT_EQ(h.evaluate("document.title"),
              qm::failed_load_title(qm::LoadFailure::restricted_port));
    EXPECT_NE(h.evaluate("document.body.innerText").find(address), std::string::npos);
    EXPECT_EQ(h.browser.location(), address);
}

// The engine's errors sorted into ours; a stopped or replaced load shows no page at all.
TEST(load_failure_kind, SortsTheEnginesErrors) {
    using qm::LoadFailure;
    struct Case {
        GQuark domain;
        int code;
        std::optional<LoadFailure> kind;
    } cases[] = {
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, LoadFailure::not_found},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, std::nullopt},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, LoadFailure::other},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
         std::nullopt},
        {G_IO_ERROR, G_IO_ERROR_CANCELLED, std::nullopt},
        {G_IO_ERROR, G_IO_ERROR_NOT_FOUND, LoadFailure::not_found},
        {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, LoadFailure::access_denied},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, LoadFailure::refused},
        {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, LoadFailure::name_not_resolved},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, LoadFailure::name_not_resolved},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, LoadFailure::name_not_resolved},
        {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, LoadFailure::no_network},
        {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, LoadFailure::no_network},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
         LoadFailure::restricted_port},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, LoadFailure::unsupported},
    };
    for (const Case& c : cases) {
        GErrorPtr error(g_error_new_literal(c.domain, c.code, "x"));
        EXPECT_EQ(qm::load_failure_kind(error.get()), c.kind)
            << g_quark_to_string(c.domain) << " " << c.code;
    }
}

// An address asked for after a page has committed and before it finishes (a path typed while
// the start page is still finishing): the earlier page's end is never reported under the new
// address, and the new document still loads and finishes. Both the start page and a file
// precede it, as their loads differ in the engine.
TEST(WebKitBrowser, AnAddressAskedForBeforeThePageFinishesStillLoadsAndIsReportedOnce) {
    TempDir dir;
    const std::string second = dir / "second.html", third = dir / "third.html";
    write_file(dir / "first.html", page("First", "one"));
    write_file(second, page("Second", "two"));
    write_file(third, page("Third", "three"));
    for (const std::string& first : {std::string("about:blank"), dir / "first.html"}) {
        SCOPED_TRACE(first);
        BrowserHarness h;
        bool asked = false;
        h.browser.signal_committed().connect([&](const std::string& url) {
            if (url == first && !std::exchange(asked, true)) h.browser.navigate(second);
        });
        h.browser.navigate(first);
        EXPECT_TRUE(qmtest::run_until(
            [&] {
                auto finished = h.of("Finished");
                return !finished.empty() && finished.back().text == second;
            },
            std::chrono::seconds(20)))
            << "the second document finishes";
        ASSERT_TRUE(asked);
        // A third address, loaded to its end: whatever the engine still had to say of the
        // first two it has said by then.
        ASSERT_TRUE(h.load(third));

        // Each finished report names the document committed last, once.
        std::string unfinished;
        for (const auto& event : h.events) {
            if (event.kind == "Committed") unfinished = event.text;
            if (event.kind != "Finished") continue;
            EXPECT_EQ(event.text, unfinished) << "finished without its commit";
            unfinished.clear();
        }
        const std::vector<BrowserEvent> finished = h.of("Finished");
        ASSERT_GE(finished.size(), 2u);
        EXPECT_EQ(finished[finished.size() - 2].text, second) << "the second, then the third";
        EXPECT_EQ(finished.back().text, third);
        EXPECT_EQ(h.evaluate("document.title"), "Third");
        EXPECT_EQ(h.of("Status").back().text, "完了");
    }
}

// Kills this process's web processes, as a crash ends them.
void kill_web_processes() {
    std::map<pid_t, pid_t> parents;
    std::vector<pid_t> web;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t nameEnd = text.rfind(')');
        if (nameEnd == std::string::npos) continue;
        std::istringstream rest(text.substr(nameEnd + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        const pid_t pid = std::stoi(name);
        parents[pid] = parent;
        if (text.find("(WebKitWebProces") != std::string::npos) web.push_back(pid);
    }
    for (pid_t pid : web)
        for (pid_t up = parents[pid]; up > 1; up = parents[up])
            if (up == getpid()) {
                ::kill(pid, SIGKILL);
                break;
            }
}

// A file whose name is not UTF-8 (the engine opens file URIs as UTF-8 paths only) is read by
// the program and shown as any other: the engine's kinds from their bytes, text on our page.
TEST(WebKitBrowser, FilesWhoseNamesAreNotUtf8AreShownUnderTheirPaths) {
    TempDir dir;
    struct Case {
        std::string name, content, script, expected;
    };
    const std::vector<Case> cases{
        {"caf\xe9 & co.html", page("Caf\xc3\xa9", "a page"), "document.title", "Caf\xc3\xa9"},
        {"\x82\xa0\x82\xa2.txt", "plain text\n", "document.body.innerText.includes('plain text')",
         "true"},
        {"\xe9.md", "# Heading\n", "document.querySelector('h1').textContent", "Heading"},
        {"\xe9.svg",
         "<svg xmlns='http://www.w3.org/2000/svg' width='5' height='5'><rect width='5' "
         "height='5'/></svg>",
         "String(document.images[0].complete && document.images[0].naturalWidth)", "5"},
        {"gone-\xe9.html", "",
         "document.body.innerText.includes('" + qm::failed_load_title(qm::LoadFailure::not_found) +
             "')",
         "true"},
    };
    BrowserHarness h;
    // Whether the pane ends on `path` with `script` giving `expected`: a page of ours shown in
    // place of a load may report its end after the next address is asked for.
    auto shows = [&](const std::string& path, const std::string& script,
                     const std::string& expected) {
        std::string shown;
        bool done = qmtest::run_until(
            [&] {
                return !h.of("Finished").empty() && h.of("Finished").back().text == path &&
                       (shown = h.evaluate(script)) == expected;
            },
            std::chrono::seconds(20));
        EXPECT_EQ(h.browser.location(), path);
        return done ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << shown;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        if (!c.content.empty()) write_file(path, c.content);
        h.browser.navigate(path);
        EXPECT_TRUE(shows(path, c.script, c.expected));
    }
    // Back to a page whose name is UTF-8, the first one again from the address, and through
    // the history.
    const std::string plain = dir / "plain.html", first = dir / cases[0].name;
    write_file(plain, page("Plain", "plain"));
    h.browser.navigate(plain);
    EXPECT_TRUE(shows(plain, "document.title", "Plain"));
    h.browser.navigate(first);
    EXPECT_TRUE(shows(first, "document.title", cases[0].expected));
    h.browser.go_back();
    EXPECT_TRUE(shows(plain, "document.title", "Plain"));
    h.browser.go_forward();
    EXPECT_TRUE(shows(first, "document.title", cases[0].expected));

    // A link the person follows to a file beside it whose name is not UTF-8 either; a script
    // cannot read a file it was not asked to show.
    const std::string links = dir / "links-\xe9.html", next = dir / "next-\xe9.html";
    write_file(next, page("Next", "next"));
    write_file(links,
               "<body style='margin:0'><a href='next-%E9.html' style='display:block;"
               "height:300px'>next</a><script>fetch('next-%E9.html').then(() => document.title ="
               " 'read', () => document.title = 'refused')</script>");
    h.browser.navigate(links);
    EXPECT_TRUE(shows(links, "document.title", "refused"));
    h.click(100, 100);
    EXPECT_TRUE(shows(next, "document.title", "Next"));
}

// A web process that ends in the middle of a load leaves the address asked for on view (our page
// saying it stopped, once its load had started), and the next address asked for is shown, also
// when the address is not UTF-8.
TEST(WebKitBrowser, AWebProcessEndingMidLoadLeavesOurPageAndTheNextAddressLoads) {
    TempDir dir;
    write_file(dir / "first.html", page("First", "one"));
    write_file(dir / "third.html", page("Third", "three"));
    for (const std::string second : {"second.html", "second-\xe9.html"}) {
        write_file(dir / second, page("Second", "two"));
        for (const std::string step : {"asked", "started", "committed"}) {
            for (const bool crash : {false, true}) {
                SCOPED_TRACE(second + ", ended when " + step + (crash ? ", crashed" : ""));
                BrowserHarness h;
                ASSERT_TRUE(h.load(dir / "first.html"));
                bool ended = false;
                auto end = [&] {
                    if (std::exchange(ended, true)) return;
                    if (crash)
                        kill_web_processes();
                    else
                        webkit_web_view_terminate_web_process(h.browser.view());
                };
                sigc::connection started =
                    h.browser.signal_status_text().connect([&](const std::string& text) {
                        if (step == "started" && text == "読み込み中...") end();
                    });
                sigc::connection committed =
                    h.browser.signal_committed().connect([&](const std::string& url) {
                        if (step == "committed" && url == dir / second) end();
                    });
                h.browser.navigate(dir / second);
                if (step == "asked") end();
                // Ended before its load started, the address asked for is loaded again.
                const std::string shown = step == "asked" ? "Second" : "ページを停止しました";
                EXPECT_TRUE(qmtest::run_until(
                    [&] { return ended && h.evaluate("document.title") == shown; },
                    std::chrono::seconds(20)))
                    << "the pane is at " << h.browser.location() << ", showing "
                    << h.evaluate("document.title");
                EXPECT_EQ(h.browser.location(), dir / second);
                started.disconnect();
                committed.disconnect();

                // The page loaded again may still report its end after the next is asked for.
                const std::string third = dir / "third.html";
                h.browser.navigate(third);
                EXPECT_TRUE(qmtest::run_until(
                    [&] {
                        return !h.of("Finished").empty() && h.of("Finished").back().text == third &&
                               h.evaluate("document.title") == "Third";
                    },
                    std::chrono::seconds(20)));
                EXPECT_EQ(h.browser.location(), third);
            }
        }
    }
}

// A web address the person asks for while a local page is shown, and the server's redirects on
// the way, are followed: only the page itself is kept from the network.
TEST(WebKitBrowser, AWebAddressAskedForIsFollowedThroughRedirects) {
    TempDir dir;
    qmtest::RecordingServer server;
    server.redirects["/old"] = server.root() + "/new";
    server.answers["/new"] = {"text/html", page("New", "moved here"), ""};
    write_file(dir / "local.html", page("Local", "here"));
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "local.html"));
    h.browser.navigate(server.root() + "/old");
    EXPECT_TRUE(qmtest::run_until([&] { return h.evaluate("document.title") == "New"; },
                                  std::chrono::seconds(20)))
        << "the pane is at " << h.browser.location();
    EXPECT_EQ(h.browser.location(), server.root() + "/new");
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/old", "/new"}));
}

// The folder in which the engine compiles the program's rule for web sockets goes once the
// rule is made: every start of the program used to leave one in the temporary directory.
TEST(WebKitBrowser, TheCompiledRulesFolderIsRemovedOnceTheRuleIsMade) {
    TempDir dir;
    write_file(dir / "page.html", page("Page", "here"));
    BrowserHarness h;
    h.browser.navigate(dir / "page.html");
    // Made with the view, in one dispatch of the main loop; the rule is made in a later one.
    std::string folder;
    ASSERT_TRUE(qmtest::run_until([&] { return !(folder = qm::socket_rule_folder()).empty(); }));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(qmtest::run_until([&] { return !std::filesystem::exists(folder); })) << folder;
    EXPECT_EQ(qm::socket_rule_folder(), "");
    EXPECT_TRUE(h.wait_for_documents(1));
}

// The view is made once the main loop runs, after the window's first frame; what was asked for
// before is not lost: the newest address loads, the program hears of that document alone, and
// the keyboard focus asked for goes to the page.
TEST(WebKitBrowser, WhatIsAskedForBeforeTheViewIsMadeReachesItOnceItIs) {
    TempDir dir;
    const std::string second = dir / "second.html";
    write_file(dir / "first.html", page("First", "one"));
    write_file(second, page("Second", "two"));
    BrowserHarness h;
    h.browser.navigate(dir / "first.html");
    h.browser.navigate(second);
    h.browser.grab_focus();
    EXPECT_EQ(h.browser.location(), "") << "nothing loads before the main loop runs";

    ASSERT_TRUE(
        qmtest::run_until([&] { return !h.of("Finished").empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(h.evaluate("document.title"), "Second");
    EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(h.browser.view())));
    // Once a later address has loaded, the engine has said all it would of the first.
    const std::string third = dir / "third.html";
    write_file(third, page("Third", "three"));
    ASSERT_TRUE(h.load(third));
    EXPECT_EQ(h.of("Committed"),
              (std::vector<BrowserEvent>{{"Committed", second}, {"Committed", third}}));
    EXPECT_EQ(h.of("Finished"),
              (std::vector<BrowserEvent>{{"Finished", second}, {"Finished", third}}));
}

// Counts the downloads the engine starts while it lives.
class DownloadCounter {
public:
    // The signal is the context's and not one view's, so a download counts whichever view began
    // it. The lambda captures nothing and so turns into the C callback GLib needs; the counter
    // reaches it as the user data. That pointer leads into this object, which therefore must stay
    // where it was built.
    DownloadCounter()
        : started_(qm::browser_context(), "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload*, gpointer count) {
                       ++*static_cast<int*>(count);
                   }),
                   &count_) {}
    int count() const { return count_; }

private:
    // Declared before the handler on purpose: members are built in this order and destroyed in
    // reverse, so the counter is ready before the signal is connected and outlives the connection.
    int count_ = 0;
    qm::SignalHandler started_;
};

// A file the engine cannot show (an archive selected in the file list) is neither saved nor
// offered to another program: a made page names it under its own address, and the
// program hears of one completed document, as for any other file.
TEST(WebKitBrowser, AFileTheEngineCannotShowGetsAPageNamingIt) {
    TempDir dir;
    write_file(dir / "page.html", page("Shown", "before"));
    const std::string archive = dir / "R&D <1>.zip";
    write_file(archive, std::string("PK\x03\x04\x14\0\0\0\0\0", 10) + std::string(2038, '\x01'));
    DownloadCounter downloads;
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "page.html"));
    ASSERT_TRUE(h.load(archive));

    EXPECT_EQ(h.of("Finished").back().text, archive);
    EXPECT_EQ(h.of("Committed").back().text, archive);
    EXPECT_EQ(h.browser.location(), archive);
    EXPECT_EQ(h.evaluate("document.querySelector('h1').textContent"), "R&D <1>.zip");
    std::string text = h.evaluate("document.body.innerText");
    // Named as a zip whose entries cannot be read: a damaged archive, said as every kind says it.
    for (const char* part :
         {"このアーカイブは壊れています。", "2.00 KB (2,048 バイト)", "application/zip"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in: " << text;
    }
    EXPECT_NE(text.find(dir.path()), std::string::npos) << "its folder";
    EXPECT_EQ(h.evaluate("document.querySelectorAll('script').length"), "0");
    EXPECT_EQ(downloads.count(), 0);

    h.browser.go_back();
    ASSERT_TRUE(qmtest::run_until([&] { return h.of("Finished").back().text == dir / "page.html"; },
                                  std::chrono::seconds(20)));
    EXPECT_EQ(h.evaluate("document.body.innerText"), "before") << "the page before is back";
    // Back on the page before, the engine has said all it would of the archive.
    EXPECT_EQ(h.of("Finished"), (std::vector<BrowserEvent>{{"Finished", dir / "page.html"},
                                                           {"Finished", archive},
                                                           {"Finished", dir / "page.html"}}))
        << "one report for the archive";
    EXPECT_EQ(downloads.count(), 0);
}

// A named pipe would block the engine's reader until someone writes, a device may never end:
// each is named on the made page, under its own path, and the engine never opens it.
TEST(WebKitBrowser, PipesSocketsAndDevicesAreNamedNotRead) {
    TempDir dir;
    const std::string pipe = dir / "pipe";
    const std::string socket = dir / "socket";
    const std::string device = dir / "device";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The size must be strictly smaller, as the zeroed structure then leaves a terminating zero
    // after the copied path. A temporary folder with too long a path stops the test here, before
    // the name would be cut short.
    ASSERT_LT(socket.size(), sizeof address.sun_path);
    socket.copy(address.sun_path, socket.size());
    // Binding alone creates the socket's file; nothing needs to listen for the path to be a
    // socket.
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Creating a device node takes privileges, a link to one does not. The link also shows that
    // the item is named by its own path, "device", and not by its target.
    std::filesystem::create_symlink("/dev/zero", device);
    write_file(dir / "page.html", page("Shown", "before"));
    BrowserHarness h;
    for (const std::string& item : {pipe, socket, device}) {
        SCOPED_TRACE(item);
        // An ordinary page is loaded before each item, so every item replaces a real document and
        // not the notice about the item before it.
        ASSERT_TRUE(h.load(dir / "page.html"));
        ASSERT_TRUE(h.load(item));
        EXPECT_EQ(h.of("Finished").back().text, item);
        EXPECT_EQ(h.browser.location(), item);
        EXPECT_EQ(h.evaluate("document.querySelector('h1').textContent"),
                  std::filesystem::path(item).filename().string());
        EXPECT_NE(h.evaluate("document.body.innerText").find("表示できません"), std::string::npos);
    }
    // A writer that finds no reader is turned away: nobody holds the pipe open for reading.
    const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    // Opening a pipe for writing without blocking fails with ENXIO when there is no reader and
    // succeeds when there is one, so success would mean that the pipe is still held open for
    // reading. Without O_NONBLOCK the call itself would wait for a reader and hang the test.
    EXPECT_EQ(writer, -1);
    EXPECT_EQ(errno, ENXIO);
    if (writer >= 0) close(writer);
    close(listening);
}

// From the web, what the engine would save (an archive, or anything the server sends as an
// attachment) is named by its address instead, and nothing is written anywhere.
TEST(WebKitBrowser, AWebDownloadIsNamedNotSaved) {
    struct Case {
        const char* path;
        const char* type;
        const char* disposition;
        const char* heading;
    } cases[] = {
        {"/files/%E8%B3%87%E6%96%99.zip?v=2", "application/zip", "", "資料.zip"},
        {"/notes", "text/plain", "attachment; filename=\"notes & more.txt\"", "notes & more.txt"},
    };
    qmtest::RecordingServer server;
    DownloadCounter downloads;
    BrowserHarness h;
    for (const Case& c : cases) {
        server.fallback = {c.type, std::string(3000, 'x'), c.disposition};
        const std::string address = server.root() + c.path;
        ASSERT_TRUE(h.load(address)) << address;
        EXPECT_EQ(h.of("Finished").back().text, address);
        EXPECT_EQ(h.browser.location(), address);
        EXPECT_EQ(h.evaluate("document.querySelector('h1').textContent"), c.heading);
        std::string text = h.evaluate("document.body.innerText");
        EXPECT_NE(text.find("表示できません"), std::string::npos) << text;
        EXPECT_EQ(text.find("ダウンロード"), std::string::npos) << text;
        EXPECT_NE(text.find(address), std::string::npos) << text;
    }
    // A later page loaded to its end: a download the engine had begun would have been told.
    TempDir dir;
    write_file(dir / "after.html", page("After", "after"));
    ASSERT_TRUE(h.load(dir / "after.html"));
    EXPECT_EQ(downloads.count(), 0);
    EXPECT_EQ(h.of("Finished").size(), std::size(cases) + 1);
}

// Two fields, because the name becomes part of the test's name, where GoogleTest allows no hyphen,
// while the charset must be spelled as the converter knows it: "EucJp" and "EUC-JP".
struct EncodingCase {
    const char* name;
    const char* charset;
};

class WebKitBrowserEncoding : public ::testing::TestWithParam<EncodingCase> {};

// without a declared charset the engine's default reads these files as Latin-1.
TEST_P(WebKitBrowserEncoding, UndeclaredJapaneseTextIsRecognised) {
    const std::string text = "日本語のテキストです。漢字とひらがな、カタカナも読めること。";
    gsize length = 0;
    // The length received is that of the converted bytes, which differs from that of the UTF-8
    // text and is needed to build the string below. A failed conversion returns null and is caught
    // by the assertion.
    qm::GCharPtr encoded(
        g_convert(text.c_str(), -1, GetParam().charset, "UTF-8", nullptr, &length, nullptr));
    ASSERT_TRUE(encoded);
    TempDir dir;
    // The markup is written out here because page() declares UTF-8, which would leave the engine
    // nothing to recognise.
    write_file(dir / "page.html",
               "<html><body><p>" + std::string(encoded.get(), length) + "</p></body></html>");

    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "page.html"));
    EXPECT_EQ(h.evaluate("document.body.innerText"), text);
}

INSTANTIATE_TEST_SUITE_P(Files, WebKitBrowserEncoding,
                         ::testing::Values(EncodingCase{"ShiftJis", "SHIFT_JIS"},
                                           EncodingCase{"EucJp", "EUC-JP"}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(WebKitBrowser, TextSizeIsSetAndReadBack) {
    TempDir dir;
    write_file(dir / "page.html", page("Zoom", "Some text"));
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "page.html"));
    EXPECT_EQ(h.browser.text_size(), 2) << "full size at start";
    // Every step changes the level, so a setter that did nothing would be noticed. The round ends
    // on 2, so the last check shows that the refused values left the level as it was.
    for (int level : {4, 0, 3, 1, 2}) {
        h.browser.set_text_size(level);
        EXPECT_EQ(h.browser.text_size(), level);
    }
    for (int bad : {5, -1}) EXPECT_THROW(h.browser.set_text_size(bad), qm::BrowserError) << bad;
    EXPECT_EQ(h.browser.text_size(), 2);
}

// One test, as the display's clipboard is shared by tests running side by side.
TEST(WebKitBrowser, EditCommandsGoThroughTheClipboard) {
    TempDir dir;
    write_file(dir / "page.html", page("Edit",
                                       "クリップボードへ copied text"
                                       "<textarea id='t'>moved words</textarea>"));
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "page.html"));
    h.browser.select_all();
    // The engine reports what can be edited some time after the selection changes, so copy, cut
    // and paste are each waited for before the command is used.
    EXPECT_TRUE(qmtest::run_until([&] { return h.browser.editing_state().copy; }));
    EXPECT_FALSE(h.browser.editing_state().cut) << "text outside a field cannot be cut";
    h.browser.copy();
    // Searched for and not compared, since selecting everything may take in more than this text.
    // The cut below has an exact selection and is compared whole.
    EXPECT_NE(h.clipboard_text_containing("クリップボードへ copied text")
                  .find("クリップボードへ copied text"),
              std::string::npos);

    // An element's id is also a global name in the page, so "t" is the text area. The closing 0
    // gives the script a plain value to return.
    h.evaluate("t.focus(); t.select(); 0");
    EXPECT_TRUE(qmtest::run_until([&] { return h.browser.editing_state().cut; }))
        << "selected text in a field can be cut";
    h.browser.cut();
    EXPECT_EQ(h.clipboard_text_containing("moved words"), "moved words");
    // By now the clipboard holds the words, so the cut has been carried out and the field can be
    // read without waiting. The paste below has no such sign and is polled.
    EXPECT_EQ(h.evaluate("t.value"), "");
    EXPECT_TRUE(qmtest::run_until([&] { return h.browser.editing_state().paste; }))
        << "the field can take the clipboard's text";
    h.browser.paste();
    EXPECT_TRUE(qmtest::run_until([&] { return h.evaluate("t.value") == "moved words"; }));
}

// The archive's text parts are quoted-printable, with soft line breaks.
std::string decode_quoted_printable(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An "=" with fewer than two characters after it cannot be a full escape and is kept as
        // text; the test also keeps the look-ahead below inside the string.
        if (text[i] != '=' || i + 2 >= text.size()) {
            plain += text[i];
        } else if (text[i + 1] == '\r' || text[i + 1] == '\n') {
            // A soft line break vanishes whole. The loop adds one more step, so "=" with CR LF
            // moves on by 3 characters and "=" with LF alone by 2.
            i += text[i + 1] == '\r' ? 2 : 1;
        } else if (g_ascii_isxdigit(text[i + 1]) && g_ascii_isxdigit(text[i + 2])) {
            // Two hexadecimal digits make one byte: "=E6" gives 14 * 16 + 6 = 230. A Japanese
            // letter comes back as several such bytes in a row, which together are its UTF-8 form.
            plain += static_cast<char>(g_ascii_xdigit_value(text[i + 1]) * 16 +
                                       g_ascii_xdigit_value(text[i + 2]));
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

TEST(WebKitBrowser, SavesAWebArchiveAndThePagesOwnHtml) {
    TempDir dir;
    std::string original = page("Saved", "Quillmere save marker");
    write_file(dir / "page.html", original);
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "page.html"));

    // Both saves share this counter and one callback, which refers to these locals, so the test
    // waits until both have reported.
    int finished = 0;
    std::exception_ptr failure;
    auto done = [&](std::exception_ptr error) {
        ++finished;
        if (error) failure = error;
    };
    // The second save starts without waiting for the first, so they may overlap. Each must call
    // back once for the count to reach 2.
    h.browser.save_page(dir / "archive.mht", qm::PageSaveMode::Mhtml, done);
    h.browser.save_page(dir / "only.html", qm::PageSaveMode::HtmlOnly, done);
    ASSERT_TRUE(qmtest::run_until([&] { return finished == 2; }));
    ASSERT_FALSE(failure) << qm::error_message(failure);

    std::string archive = qmtest::read_file(dir / "archive.mht");
    EXPECT_NE(archive.find("multipart/related"), std::string::npos);
    // Decoded first, because a soft line break may fall inside the marker and hide it from a plain
    // search.
    EXPECT_NE(decode_quoted_printable(archive).find("Quillmere save marker"), std::string::npos);
    EXPECT_EQ(qmtest::read_file(dir / "only.html"), original) << "the page's bytes as loaded";

    // The counter starts again for the third save. The assertion above has shown that "failure" is
    // still empty, so the exception examined below can only be this save's.
    finished = 0;
    // The folder does not exist. The error has to come through the callback as a BrowserError; if
    // save_page threw it directly, the test would fail.
    h.browser.save_page(dir / "no/such/folder.html", qm::PageSaveMode::HtmlOnly, done);
    ASSERT_TRUE(qmtest::run_until([&] { return finished == 1; }));
    EXPECT_THROW(std::rethrow_exception(failure), qm::BrowserError);
}

// "名前を付けて保存" keeps what is shown: a page offers its archive and its HTML under its title,
// any other file its own name and a copy of its bytes. The dialog starts in the file's folder.
TEST(WebKitBrowser, SaveAsKeepsWhatIsShown) {
    TempDir dir;
    const std::string out = dir / "saved";
    std::filesystem::create_directory(out);
    write_file(dir / "page.html", page("Page title", "saved page"));
    auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 16, 12);
    picture->fill(0x3366ccff);
    picture->save(dir / "picture.png", "png");
    write_file(dir / "notes.txt", "plain 日本語 text\n");
    write_file(dir / "archive.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    struct Case {
        const char* file;
        const char* offered;
        const char* firstFilter;  // "" for the file's own type
    } cases[] = {
        {"page.html", "Page title.mht", "Webアーカイブ (MHTML)"},
        {"picture.png", "picture.png", ""},
        {"notes.txt", "notes.txt", ""},
        {"archive.zip", "archive.zip", ""},
    };
    BrowserHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(h.load(dir / c.file));
        if (*c.firstFilter) {
            // The engine tells the title on its own time.
            ASSERT_TRUE(qmtest::run_until([&] {
                const gchar* title = webkit_web_view_get_title(h.browser.view());
                return title && *title;
            }));
        }
        std::string offered, folder;
        std::vector<std::string> filters;
        // Set up before save_as(), as the dialog is modal and would otherwise wait for a person.
        // The name, folder and filters are noted before the folder is changed, so they are what
        // the dialog offered by itself.
        qmtest::answer_modal_windows({}, [&](Gtk::Dialog& dialog) {
            auto& chooser = dynamic_cast<Gtk::FileChooserDialog&>(dialog);
            offered = chooser.get_current_name();
            folder = chooser.get_current_folder();
            for (const auto& filter : chooser.list_filters()) filters.push_back(filter->get_name());
            chooser.set_current_folder(out);
            // The chooser moves to another folder in the background; it is saved to once there.
            Glib::signal_timeout().connect(
                [&chooser, target = out + "/" + offered, ticks = 0]() mutable {
                    // Checked every 50 ms until the chooser gives the full target path. After 400
                    // checks, about 20 seconds, the dialog is accepted anyway, so that a chooser
                    // that never moves leads to a failed check below and not to a hang. Returning
                    // true keeps the timer going.
                    if (chooser.get_filename() != target && ++ticks < 400) return true;
                    chooser.response(Gtk::RESPONSE_ACCEPT);
                    return false;
                },
                50);
        });
        h.browser.save_as();
        qmtest::stop_answering_modal_windows();
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(folder, dir.path());
        ASSERT_FALSE(filters.empty());
        if (*c.firstFilter) {
            EXPECT_EQ(filters, (std::vector<std::string>{c.firstFilter, "HTML のみ"}));
        } else {
            // Other files get two filters as well, but neither may be one of the page formats:
            // offering an archive or HTML for a picture would promise a conversion, while only its
            // bytes are copied.
            EXPECT_EQ(filters.size(), 2u);
            EXPECT_EQ(std::ranges::count(filters, "Webアーカイブ (MHTML)"), 0);
            EXPECT_EQ(std::ranges::count(filters, "HTML のみ"), 0);
        }
        // The save ends after the dialog has closed, and the file may exist before it is complete.
        // So its content is polled, not only its presence: the archive's marker for a page, the
        // very bytes of the original for the rest.
        const std::string saved = out + "/" + c.offered;
        const std::string original = qmtest::read_file(dir / c.file);
        if (*c.firstFilter) {
            EXPECT_TRUE(qmtest::run_until([&] {
                return std::filesystem::exists(saved) &&
                       qmtest::read_file(saved).find("multipart/related") != std::string::npos;
            }));
        } else {
            EXPECT_TRUE(qmtest::run_until([&] {
                return std::filesystem::exists(saved) && qmtest::read_file(saved) == original;
            })) << "a copy of its bytes";
        }
    }
}

// Every /MediaBox of the file, as [x0 y0 x1 y1].
std::vector<std::array<double, 4>> media_boxes(const std::string& pdf) {
    // The boxes are looked for in the file's raw text, so only those written uncompressed are
    // found.
    std::vector<std::array<double, 4>> boxes;
    for (std::size_t at = pdf.find("/MediaBox"); at != std::string::npos;
         at = pdf.find("/MediaBox", at + 1)) {
        std::array<double, 4> box{};
        // A space in the format matches any run of blanks or none, so "[0 0 595 420" is read as
        // well as "[ 0 0 595 420". A box is kept only if all four numbers were read; one given by
        // reference to another object is passed over.
        if (std::sscanf(pdf.c_str() + at, "/MediaBox [ %lf %lf %lf %lf", &box[0], &box[1], &box[2],
                        &box[3]) == 4) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

TEST(WebKitBrowser, PrintsToPdfWithTheKeptPageSetup) {
    TempDir dir;
    std::string body;
    for (int i = 0; i < 80; ++i) body += "Line " + std::to_string(i) + "<br>";
    write_file(dir / "page.html", page("Print", body));
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "page.html"));

    auto a5 = qm::GObjectRef<GtkPageSetup>::adopt(gtk_page_setup_new());
    GtkPaperSize* paper = gtk_paper_size_new(GTK_PAPER_NAME_A5);
    gtk_page_setup_set_paper_size_and_default_margins(a5.get(), paper);
    gtk_page_setup_set_orientation(a5.get(), GTK_PAGE_ORIENTATION_LANDSCAPE);
    h.browser.set_page_setup(a5.get());
    // The page setup took its own copy of the paper size, so this one is freed here.
    gtk_paper_size_free(paper);

    bool finished = false;
    std::exception_ptr failure;
    h.browser.print_to_pdf(dir / "out.pdf", [&](std::exception_ptr error) {
        failure = error;
        finished = true;
    });
    ASSERT_TRUE(qmtest::run_until([&] { return finished; }, std::chrono::seconds(30)));
    ASSERT_FALSE(failure) << qm::error_message(failure);

    auto boxes = media_boxes(qmtest::read_file(dir / "out.pdf"));
    ASSERT_GE(boxes.size(), 2u) << "eighty lines take more than one A5 page";
    for (const auto& box : boxes) {
        // A5 is 148 by 210 mm. Landscape puts the long side across: 210 / 25.4 * 72 = 595.3 points
        // wide and 148 / 25.4 * 72 = 419.5 points high. The tolerance of one point leaves room for
        // rounding.
        EXPECT_NEAR(box[2] - box[0], 595.3, 1.0) << "A5 landscape width in points";
        EXPECT_NEAR(box[3] - box[1], 419.5, 1.0) << "A5 landscape height in points";
    }
}

// Presses "印刷" in the print dialog, the engine's or the program's, once it has chosen the
// printer its settings name; cancels it when that never happens.
void print_once_the_printer_is_chosen() {
    // On the heap because the timer goes on after this function has returned; the callback frees
    // it when it removes itself.
    auto* ticks = new int(0);
    g_timeout_add(
        100,
        +[](gpointer data) -> gboolean {
            int& tick = *static_cast<int*>(data);
            GList* windows = gtk_window_list_toplevels();
            bool answered = false;
            for (GList* window = windows; window; window = window->next) {
                // Windows of other kinds and hidden dialogs are passed over without counting, so
                // the time limit starts only once a print dialog is on the screen.
                if (!GTK_IS_PRINT_UNIX_DIALOG(window->data) ||
                    !gtk_widget_get_visible(GTK_WIDGET(window->data)))
                    continue;
                auto* dialog = GTK_PRINT_UNIX_DIALOG(window->data);
                GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
                // GTK finds printers in the background, so at first the dialog may have none
                // selected or a different one. "Print to File" is the name GTK gives its file
                // printer; answering before it is selected would not write the PDF the test waits
                // for.
                if (printer && g_strcmp0(gtk_printer_get_name(printer), "Print to File") == 0) {
                    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
                    // At 100 ms a check, 300 fruitless ones are about 30 seconds. Cancelling then
                    // closes the dialog, so the test fails with a message and is not left with an
                    // open window.
                    answered = true;
                } else if (++tick > 300) {
                    ADD_FAILURE() << "the printer was never chosen";
                    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
                    answered = true;
                }
            }
            g_list_free(windows);
            // Freed in the same call that returns G_SOURCE_REMOVE, after which the timer never
            // runs again, so nothing reads the counter later.
            if (answered) delete &tick;
            return answered ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
        },
        ticks);
}

std::string pdf_text(const std::string& pdf) {
    gchar* out = nullptr;
    // The "-" sends the text to standard output, which is caught in "out". Only a failure to start
    // the program is told apart; a run that ends in an error yields whatever it printed, and the
    // caller's search for its marker then fails.
    const gchar* argv[] = {"pdftotext", pdf.c_str(), "-", nullptr};
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                      nullptr, &out, nullptr, nullptr, nullptr))
        return "(pdftotext did not run)";
    std::string text = out ? out : "";
    g_free(out);
    return text;
}

// The print dialog prints the page in either orientation of the page setup: its text is there,
// on pages of that orientation.
TEST(WebKitBrowser, PrintsThePageInBothOrientations) {
    TempDir dir;
    write_file(dir / "page.html", page("Print", "Quillmere print marker"));
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "page.html"));
    for (GtkPageOrientation orientation :
         {GTK_PAGE_ORIENTATION_PORTRAIT, GTK_PAGE_ORIENTATION_LANDSCAPE}) {
        const bool landscape = orientation == GTK_PAGE_ORIENTATION_LANDSCAPE;
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        // Each orientation has a file of its own, so the wait below cannot be met by the PDF of
        // the round before.
        const std::string pdf = dir / (landscape ? "landscape.pdf" : "portrait.pdf");
        auto setup = qm::GObjectRef<GtkPageSetup>::adopt(gtk_page_setup_new());
        gtk_page_setup_set_orientation(setup.get(), orientation);
        h.browser.set_page_setup(setup.get());
        h.browser.set_print_settings(qm::pdf_file_settings(pdf).get());

        // The timer must be running before print() opens the dialog, as nobody else will answer
        // it.
        print_once_the_printer_is_chosen();
        h.browser.print();
        // "%%EOF" closes a PDF, so waiting for it keeps the checks below from reading a file that
        // is still being written.
        ASSERT_TRUE(qmtest::run_until(
            [&] {
                return std::filesystem::exists(pdf) &&
                       qmtest::read_file(pdf).find("%%EOF") != std::string::npos;
            },
            std::chrono::seconds(60)));
        EXPECT_NE(pdf_text(pdf).find("Quillmere print marker"), std::string::npos)
            << qmtest::read_file(pdf).size() << " bytes";
        auto boxes = media_boxes(qmtest::read_file(pdf));
        ASSERT_FALSE(boxes.empty());
        // The first page is wider than high exactly when landscape was asked for, so one
        // comparison serves both rounds.
        EXPECT_EQ(boxes[0][2] - boxes[0][0] > boxes[0][3] - boxes[0][1], landscape);
    }
}

TEST(WebKitBrowser, BackAndForwardFollowTheHistory) {
    TempDir dir;
    write_file(dir / "one.html", page("One", "first"));
    write_file(dir / "two.html", page("Two", "second"));
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "one.html"));
    EXPECT_EQ(h.last_history_state("back"), "back off");
    EXPECT_EQ(h.last_history_state("forward"), "forward off");
    ASSERT_TRUE(h.load(dir / "two.html"));
    EXPECT_EQ(h.last_history_state("back"), "back on");
    EXPECT_EQ(h.last_history_state("forward"), "forward off");

    // The base for both waits below: the step back brings the first new report, the step forward
    // the second. The refused go_back() between them loads nothing and so does not upset the
    // count.
    std::size_t documents = h.of("Finished").size();
    h.browser.go_back();
    ASSERT_TRUE(h.wait_for_documents(documents + 1));
    EXPECT_EQ(h.browser.location(), dir / "one.html");
    EXPECT_EQ(h.last_history_state("back"), "back off");
    EXPECT_EQ(h.last_history_state("forward"), "forward on");
    EXPECT_THROW(h.browser.go_back(), qm::BrowserError);

    h.browser.go_forward();
    ASSERT_TRUE(h.wait_for_documents(documents + 2));
    EXPECT_EQ(h.browser.location(), dir / "two.html");
    EXPECT_EQ(h.last_history_state("back"), "back on");
    EXPECT_EQ(h.last_history_state("forward"), "forward off");
}

TEST(WebKitBrowser, AnErrorInAnEventHandlerReachesTheErrorHook) {
    std::vector<std::string> reported;
    // The hook belongs to the whole application and its lambda refers to the local list, so it is
    // cleared again below.
    qm::set_application_error_handler(
        [&](std::exception_ptr error) { reported.push_back(qm::error_message(error)); });
    TempDir dir;
    write_file(dir / "page.html", page("Error", "text"));
    {
        // The inner block destroys the browser while the hook is still set, so an error raised as
        // it goes would be recorded too and fail the final comparison.
        BrowserHarness h;
        // Connected after the harness's own handler, so it runs second. Its exception must neither
        // undo the commit already recorded nor stop the finished report that load() waits for.
        h.browser.signal_committed().connect(
            [](const std::string&) { throw std::runtime_error("handler failed"); });
        ASSERT_TRUE(h.load(dir / "page.html")) << "later events still arrive";
        EXPECT_EQ(h.of("Committed").size(), 1u) << "the handler connected first still ran";
    }
    qm::set_application_error_handler(nullptr);
    EXPECT_EQ(reported, std::vector<std::string>{"handler failed"});
}

// On the person's click: a page never opens windows by itself.
TEST(WebKitBrowser, APageAskingForANewWindowGetsOne) {
    TempDir dir;
    // The body is as high as the view, so the click at (100, 100) lands on it wherever the text
    // is.
    write_file(dir / "opener.html",
               "<!DOCTYPE html><title>Opener</title>"
               "<body style='height:100vh' onclick=\"window.open('opened.html')\">opens");
    write_file(dir / "opened.html", page("Opened page", "opened"));
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "opener.html"));
    h.click(100, 100);

    ASSERT_TRUE(qmtest::run_until([&] { return h.of("NewWindow").size() == 1; }));
    // The browser makes the window itself, so the test looks for it among all the windows of the
    // program. The title is that of the opened page, so a visible match shows that the page has
    // loaded there and not merely that a window exists.
    auto shownWith = [](const std::string& title) {
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
            if (window->get_visible() && window->get_title() == title) return window;
        }
        return static_cast<Gtk::Window*>(nullptr);
    };
    ASSERT_TRUE(qmtest::run_until([&] { return shownWith("Opened page") != nullptr; }));
    EXPECT_EQ(h.browser.location(), dir / "opener.html") << "the pane keeps its page";

    // The browser may drop its window some time after the close, so the count is polled. The
    // lookup cannot give null here, as the assertion above has just found the window.
    shownWith("Opened page")->close();
    EXPECT_TRUE(qmtest::run_until([&] { return h.browser.own_window_count() == 0; }))
        << "a closed window goes";
}

}  // namespace
