#include "MainFormFixture.h"

#include "platform/ModalHook.h"
#include "support/GuiEvents.h"

using namespace qmtest;
using Method = qm::FakeBrowser::Method;

namespace {

class Navigation : public MainFormTest {
protected:
    std::vector<std::string> History() {
        std::vector<std::string> items;
        auto model = form->cmbAddr.get_model();
        for (const auto& row : model->children()) {
            Glib::ustring text;
            row.get_value(0, text);
            items.push_back(text);
        }
        return items;
    }
    void Complete(const std::string& url) { Browser().CompleteNavigation(url); }
};

TEST_F(Navigation, GoingToTheBoxsTextTrimsBlanksAndKeepsTheBox) {
    struct Case {
        std::string box, address;
    } cases[] = {
        {"", "about:blank"},
        {"   \t ", "about:blank"},
        {"  /tmp/page.htm\t", "/tmp/page.htm"},
        {" \t\xE3\x80\x80" "a b\xE3\x80\x80 \r\n", "\xE3\x80\x80" "a b\xE3\x80\x80"},
        {"javascript:void(0)", "javascript:void(0)"},
    };
    qm::TMainForm& f = Show();
    for (const Case& c : cases) {
        Browser().ClearCalls();
        f.cmbAddr.get_entry()->set_text(c.box);
        f.btnGo.clicked();
        EXPECT_EQ(Browser().Navigations(), std::vector<std::string>{c.address});
        EXPECT_EQ(f.cmbAddr.get_entry_text(), c.box) << "the box keeps its text";
        ASSERT_FALSE(Browser().CallsOf(Method::GrabFocus).empty());
    }
}

TEST_F(Navigation, EnterWithAnyModifierGoesOtherKeysDoNot) {
    qm::TMainForm& f = Show();
    f.cmbAddr.get_entry()->set_text("/tmp/x.htm");
    f.cmbAddr.get_entry()->grab_focus();
    Browser().ClearCalls();
    for (guint state : {0u, unsigned(GDK_SHIFT_MASK), unsigned(GDK_CONTROL_MASK)}) {
        SendKey(f, GDK_KEY_Return, state);
        f.cmbAddr.get_entry()->grab_focus();
    }
    SendKey(f, GDK_KEY_KP_Enter);
    EXPECT_EQ(Browser().Navigations().size(), 4u);
    Browser().ClearCalls();
    f.cmbAddr.get_entry()->grab_focus();
    SendKey(f, GDK_KEY_a);
    SendKey(f, GDK_KEY_Tab);
    EXPECT_TRUE(Browser().Navigations().empty());
}

TEST_F(Navigation, HistoryKeepsTenDistinctLocationsMostRecentFirst) {
    Show();
    Browser().ClearCalls();
    Complete("about:blank");
    Complete("/tmp/a.htm");
    Complete("about:blank");
    EXPECT_EQ(History(), (std::vector<std::string>{"about:blank", "/tmp/a.htm"}))
        << "a repeat moves to the top";
    Complete("/TMP/A.htm");
    EXPECT_EQ(History(), (std::vector<std::string>{"/TMP/A.htm", "about:blank"}))
        << "a case-only difference replaces the entry";
    for (int i = 0; i < 10; ++i) Complete("http://example.org/" + std::to_string(i));
    std::vector<std::string> history = History();
    ASSERT_EQ(history.size(), 10u);
    EXPECT_EQ(history.front(), "http://example.org/9");
    EXPECT_EQ(history.back(), "http://example.org/0") << "new ones drop the oldest";
    EXPECT_EQ(form->cmbAddr.get_entry_text(), "http://example.org/9");
    EXPECT_TRUE(Browser().Navigations().empty()) << "the program's own pick loads nothing";
}

TEST_F(Navigation, PickingAHistoryEntryLoadsIt) {
    qm::TMainForm& f = Show();
    Complete("/tmp/one.htm");
    Complete("/tmp/two.htm");
    Browser().ClearCalls();
    f.cmbAddr.set_active(1);
    EXPECT_EQ(Browser().Navigations(), std::vector<std::string>{"/tmp/one.htm"});
}

TEST_F(Navigation, LastCompletedUrlAndStatusTextFollowTheEngine) {
    qm::TMainForm& f = Show();
    Browser().RaiseDocumentComplete("/tmp/a.htm");
    EXPECT_EQ(f.FLastCompletedUrl, "/tmp/a.htm");
    Browser().RaiseDocumentComplete("http://example.org/");
    EXPECT_EQ(f.FLastCompletedUrl, "http://example.org/");
    Browser().RaiseStatusTextChange("読み込み中...");
    EXPECT_EQ(f.StatusBar.SimpleText(), "読み込み中...");
}

TEST_F(Navigation, BackAndForwardFollowTheirOwnCommandOnly) {
    qm::TMainForm& f = Show();
    Browser().RaiseCommandStateChange(qm::CSC_NAVIGATEBACK, true);
    EXPECT_TRUE(f.btnGoBack.get_sensitive());
    EXPECT_TRUE(f.mnGoBack.get_sensitive());
    EXPECT_FALSE(f.btnGoForward.get_sensitive());
    EXPECT_TRUE(f.mnGoForward.get_sensitive());
    Browser().RaiseCommandStateChange(qm::CSC_NAVIGATEFORWARD, false);
    EXPECT_FALSE(f.mnGoForward.get_sensitive());
    EXPECT_TRUE(f.btnGoBack.get_sensitive());
    Browser().RaiseCommandStateChange(7, false);
    EXPECT_TRUE(f.btnGoBack.get_sensitive());
}

TEST_F(Navigation, WithoutADocumentOnlyHomeActs) {
    qm::TMainForm& f = Show();
    Browser().SetHasDocument(false);
    Browser().ClearCalls();
    f.btnGoBackClick();
    f.btnGoForwardClick();
    f.btnStopClick();
    f.btnRefreshClick();
    f.btnGoHomeClick();
    ASSERT_EQ(Browser().Calls().size(), 1u);
    EXPECT_EQ(Browser().Calls()[0].method, Method::GoHome);

    Browser().SetHasDocument(true);
    Browser().ClearCalls();
    f.mnGoBack.activate();
    f.mnGoForward.activate();
    f.mnStop.activate();
    f.mnRefresh.activate();
    f.btnGoHome.clicked();
    std::vector<Method> methods;
    for (const auto& call : Browser().Calls()) methods.push_back(call.method);
    EXPECT_EQ(methods, (std::vector<Method>{Method::GoBack, Method::GoForward, Method::Stop,
                                            Method::Refresh, Method::GoHome}));
}

TEST_F(Navigation, AFailingEngineCallEndsTheCommandQuietly) {
    qm::TMainForm& f = Show();
    Browser().SetHasDocument(true);
    Browser().Fail(Method::GoBack);
    Browser().Fail(Method::Navigate);
    bool boxShown = false;
    qm::SetModalHook([&](Gtk::Dialog& d) {
        boxShown = true;
        d.response(Gtk::RESPONSE_OK);
    });
    f.btnGoBackClick();
    f.btnGoClick();
    qm::SetModalHook({});
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(f.StatusBar.SimpleText(), "");
}

TEST_F(Navigation, AnErrorInAnEventHandlerReachesTheErrorBox) {
    Show();
    Browser().Fail(Method::LocationURL);
    std::string text;
    qm::SetModalHook([&](Gtk::Dialog& d) {
        text = dynamic_cast<Gtk::MessageDialog&>(d).property_text().get_value();
        d.response(Gtk::RESPONSE_OK);
    });
    Browser().RaiseNavigateComplete2("/tmp/x");
    qm::SetModalHook({});
    EXPECT_EQ(text.rfind("ｱﾌﾟﾘｹｰｼｮﾝ内部で何らかのｴﾗｰが発生しました．\n", 0), 0u) << text;
}

}  // namespace
