// The address box and the back and forward commands on the real engine, local files only.
#include "gui/MainFormFixture.h"
#include "support/GuiEvents.h"

using namespace qmtest;

namespace {

class NavigationE2E : public MainFormTest {
protected:
    qm::TMainForm& Start() {
        FormOptions options;
        options.realEngine = true;
        qm::TMainForm& f = Show(options);
        f.WebBrowser->DocumentComplete.connect([this](const std::string& url) { done.push_back(url); });
        EXPECT_TRUE(RunUntil([&] { return f.WebBrowser->HasDocument(); }, std::chrono::seconds(20)));
        return f;
    }
    bool WaitFor(const std::string& url) {
        return RunUntil([&] { return !done.empty() && done.back() == url; },
                        std::chrono::seconds(20));
    }
    std::vector<std::string> done;
};

TEST_F(NavigationE2E, TypingAPathAndEnterLoadsItAndTopsTheHistory) {
    WriteFile(dir / "one.htm", "<title>one</title><p>one</p>");
    WriteFile(dir / "two.htm", "<title>two</title><p>two</p>");
    WriteFile(dir / "three.htm", "<title>three</title><p>three</p>");
    qm::TMainForm& f = Start();
    std::vector<std::pair<std::string, guint>> typed = {
        {dir / "one.htm", 0}, {dir / "two.htm", GDK_SHIFT_MASK}, {dir / "three.htm", GDK_CONTROL_MASK}};
    for (auto [path, state] : typed) {
        f.cmbAddr.get_entry()->set_text("  " + path + " ");
        f.cmbAddr.get_entry()->grab_focus();
        SendKey(f, GDK_KEY_Return, state);
        ASSERT_TRUE(WaitFor(path)) << path;
        EXPECT_EQ(f.FLastCompletedUrl, path);
        EXPECT_EQ(f.cmbAddr.get_entry_text(), path);
    }
    ASSERT_TRUE(RunUntil([&] { return f.btnGoBack.get_sensitive(); }));
    EXPECT_FALSE(f.btnGoForward.get_sensitive());
    f.btnGoBack.clicked();
    ASSERT_TRUE(WaitFor(dir / "two.htm"));
    ASSERT_TRUE(RunUntil([&] { return f.btnGoForward.get_sensitive(); }));
    EXPECT_TRUE(f.mnGoForward.get_sensitive());
    EXPECT_EQ(f.cmbAddr.get_entry_text(), dir / "two.htm");
}

TEST_F(NavigationE2E, WithoutADocumentTheCommandsDoNothing) {
    FormOptions options;
    options.realEngine = true;
    qm::TMainForm& f = Make(options);  // not shown: the blank page has not committed yet
    ASSERT_FALSE(f.WebBrowser->HasDocument());
    f.btnGoBackClick();
    f.btnGoForwardClick();
    f.btnStopClick();
    f.btnRefreshClick();
    EXPECT_FALSE(f.WebBrowser->HasDocument());
    EXPECT_EQ(f.StatusBar.SimpleText(), "");
}

}  // namespace
