// What reaches the real engine from the user and from files: typed addresses of 100,000 bytes
// or with control characters, a javascript: address that the user types (it runs), and a
// shortcut that leads to script (it never runs). The window keeps loading pages afterwards.
#include "RobustFixture.h"
#include "e2e/BrowserHarness.h"
#include "support/GuiEvents.h"

using namespace qmtest;

namespace {

class EngineInput : public RobustTest {
protected:
    std::vector<std::string> done;  // every finished location, in order

    qm::MainWindow& start_real() {
        WindowOptions options;
        options.real_engine = true;
        options.args = {dir.path()};
        qm::MainWindow& f = start(options);
        f.browser->signal_finished().connect(
            [this](const std::string& url) { done.push_back(url); });
        EXPECT_TRUE(run_until([&] { return f.browser->has_document(); }, std::chrono::seconds(30)));
        EXPECT_TRUE(wait_list_loaded());
        return f;
    }
    void type(const std::string& text) {
        window->tool_bar().address_box.get_entry()->set_text(text);
        window->tool_bar().address_box.get_entry()->grab_focus();
        send_key(*window, GDK_KEY_Return);
    }
    bool wait_for(const std::string& url) {
        return run_until([&] { return std::find(done.begin(), done.end(), url) != done.end(); },
                         std::chrono::seconds(30));
    }
    WebKitWebView* view() { return dynamic_cast<qm::WebKitBrowser&>(*window->browser).view(); }
    // The engine is done with what was typed: a load it began has ended (it is loading from the
    // moment it is asked), and the page has answered a script sent after; a javascript: address,
    // which loads nothing, the web process runs before that script.
    bool engine_settled(const std::string& typed) {
        if (!typed.starts_with("javascript:") &&
            !run_until([&] { return !webkit_web_view_is_loading(view()); },
                       std::chrono::seconds(30)))
            return false;
        return evaluate_script(view(), "'answered'") == "answered";
    }
    // The window still takes an address and the engine still loads it.
    bool still_loads(const std::string& page) {
        done.clear();
        type(page);
        return wait_for(page);
    }
};

TEST_F(EngineInput, TypedAddressesOfAnySizeOrBytes) {
    const std::string a = dir / "a.htm", b = dir / "b.htm";
    write_file(a, "<title>a</title><p>a</p>");
    write_file(b, "<title>b</title><p>b</p>");
    start_real();
    const std::vector<std::string> typed = {
        "/" + std::string(100'000, 'q'),
        dir /
            "a\x01\x02\x7f"
            "b.htm",
        "javascript:/*" + std::string(100'000, 'j') + "*/void 0",
        "\t\x1f",
    };
    for (const std::string& text : typed) {
        done.clear();
        type(text);
        EXPECT_TRUE(engine_settled(text)) << text.substr(0, 40);
        EXPECT_TRUE(still_loads(a)) << text.substr(0, 40);
    }
    done.clear();
    type("\x01\x02 " + b + " \x1f");
    EXPECT_TRUE(wait_for(b)) << "blanks and control characters at the ends are not passed on";

    // The user's own javascript: address runs in the page shown.
    done.clear();
    type("javascript:setTimeout(function() { location.href = 'a.htm'; }, 0); void 0");
    EXPECT_TRUE(wait_for(a));
    EXPECT_EQ(window->last_completed_location_, a);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EngineInput, AShortcutLeadingToScriptIsShownAsAFileAndNeverRuns) {
    const std::string page = dir / "page.htm", marker = dir / "marker.htm",
                      shortcut = dir / "z.url";
    write_file(page, "<title>page</title><p>page</p>");
    write_file(marker, "<title>marker</title><p>the script ran</p>");
    write_file(
        shortcut,
        "[DEFAULT]\r\nBASEURL=javascript:setTimeout(function() { location.href = 'marker.htm'; }, 0); void 0\r\n");
    qm::MainWindow& f = start_real();
    f.folder_panes().open_location(page);
    ASSERT_TRUE(wait_list_loaded());
    ASSERT_TRUE(wait_for(page));
    f.folder_panes().open_location(shortcut);
    ASSERT_TRUE(wait_list_loaded());
    // The file is chosen once the list has read it, a moment after its rows.
    ASSERT_TRUE(run_until([&] { return selected_item() == shortcut; })) << selected_item();
    EXPECT_TRUE(wait_for(shortcut));
    // Had the script run in the page, its timer would have come before one set after it.
    EXPECT_EQ(evaluate_async(view(), "await new Promise(r => setTimeout(r, 0)); return 'later';"),
              "later");
    EXPECT_FALSE(webkit_web_view_is_loading(view())) << "a load after the shortcut";
    EXPECT_EQ(std::find(done.begin(), done.end(), marker), done.end())
        << "the shortcut's script ran";
    EXPECT_NE(f.browser->location(), marker);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
