// What reaches the real engine from the user and from files: typed addresses of 100,000 bytes
// or with control characters, a javascript: address that the user types (it runs), and a
// shortcut that leads to script (it never runs). The window keeps loading pages afterwards.
#include "RobustFixture.h"
#include "support/GuiEvents.h"

using namespace qmtest;

namespace {

class EngineInput : public RobustTest {
protected:
    std::vector<std::string> done;  // every document-complete URL, in order

    qm::TMainForm& StartReal() {
        FormOptions options;
        options.realEngine = true;
        options.args = {dir.path()};
        qm::TMainForm& f = Start(options);
        f.WebBrowser->DocumentComplete.connect([this](const std::string& url) { done.push_back(url); });
        EXPECT_TRUE(RunUntil([&] { return f.WebBrowser->HasDocument(); }, std::chrono::seconds(30)));
        EXPECT_TRUE(WaitListLoaded());
        return f;
    }
    void Type(const std::string& text) {
        form->cmbAddr.get_entry()->set_text(text);
        form->cmbAddr.get_entry()->grab_focus();
        SendKey(*form, GDK_KEY_Return);
    }
    bool WaitFor(const std::string& url) {
        return RunUntil([&] { return std::find(done.begin(), done.end(), url) != done.end(); },
                        std::chrono::seconds(30));
    }
    // The window still takes an address and the engine still loads it.
    bool StillLoads(const std::string& page) {
        done.clear();
        Type(page);
        return WaitFor(page);
    }
};

TEST_F(EngineInput, TypedAddressesOfAnySizeOrBytes) {
    const std::string a = dir / "a.htm", b = dir / "b.htm";
    WriteFile(a, "<title>a</title><p>a</p>");
    WriteFile(b, "<title>b</title><p>b</p>");
    StartReal();
    const std::vector<std::string> typed = {
        "/" + std::string(100'000, 'q'),
        dir / "a\x01\x02\x7f" "b.htm",
        "javascript:/*" + std::string(100'000, 'j') + "*/void 0",
        "\t\x1f",
    };
    for (const std::string& text : typed) {
        done.clear();
        Type(text);
        Drain(std::chrono::milliseconds(500));
        EXPECT_TRUE(StillLoads(a)) << text.substr(0, 40);
    }
    done.clear();
    Type("\x01\x02 " + b + " \x1f");
    EXPECT_TRUE(WaitFor(b)) << "blanks and control characters at the ends are not passed on";

    // The user's own javascript: address runs in the page shown.
    done.clear();
    Type("javascript:setTimeout(function() { location.href = 'a.htm'; }, 0); void 0");
    EXPECT_TRUE(WaitFor(a));
    EXPECT_EQ(form->FLastCompletedUrl, a);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EngineInput, AShortcutLeadingToScriptIsShownAsAFileAndNeverRuns) {
    const std::string page = dir / "page.htm", marker = dir / "marker.htm", shortcut = dir / "z.url";
    WriteFile(page, "<title>page</title><p>page</p>");
    WriteFile(marker, "<title>marker</title><p>the script ran</p>");
    WriteFile(shortcut, "[DEFAULT]\r\nBASEURL=javascript:setTimeout(function() { location.href = 'marker.htm'; }, 0); void 0\r\n");
    qm::TMainForm& f = StartReal();
    f.OpenLocation(page);
    ASSERT_TRUE(WaitListLoaded());
    ASSERT_TRUE(WaitFor(page));
    f.OpenLocation(shortcut);
    ASSERT_TRUE(WaitListLoaded());
    ASSERT_EQ(SelectedItem(), shortcut);
    EXPECT_TRUE(WaitFor(shortcut));
    Drain(std::chrono::seconds(2));
    EXPECT_EQ(std::find(done.begin(), done.end(), marker), done.end()) << "the shortcut's script ran";
    EXPECT_NE(f.WebBrowser->LocationURL(), marker);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
