// The File and Edit menus and the text-size submenu on a fake engine: the entries' states set
// each time a menu opens, and the commands handed to the engine.
#include "MainFormFixture.h"

#include "support/MenuKeys.h"

using namespace qmtest;
using Method = qm::FakeBrowser::Method;
using qm::OleVariant;
using qm::TMainForm;

namespace {

class PageCommands : public MainFormTest {
protected:
    void SetUp() override {
        Show();
        qm::SetApplicationErrorHandler([this](std::exception_ptr) { ++escapedErrors; });
    }

    // Opens a menu of the menu bar, or the text-size submenu inside the View menu, from the
    // keyboard; the entries' states are read while it is open.
    void Open(Gtk::MenuItem& title) {
        TMainForm& f = *form;
        bool opened = false;
        if (&title == &f.menuFile) {
            opened = OpenFromMenuBar(f, f.menuMain, GDK_KEY_f, f.menuFileMenu);
        } else if (&title == &f.menuEdit) {
            opened = OpenFromMenuBar(f, f.menuMain, GDK_KEY_e, f.menuEditMenu);
        } else {
            opened = OpenFromMenuBar(f, f.menuMain, GDK_KEY_v, f.menuViewMenu) &&
                     PressInMenu(f.menuViewMenu, GDK_KEY_x, &f.mnFontSizeMenu);
        }
        EXPECT_TRUE(opened) << title.get_label() << " did not open";
    }
    void CloseMenus() {
        form->menuMain.deactivate();
        Drain(std::chrono::milliseconds(20));
    }

    // The text-size entries marked, by caption.
    std::vector<std::string> MarkedSizes() {
        std::vector<std::string> marked;
        for (qm::TCheckMenuItem* font :
             {&form->mnFont4, &form->mnFont3, &form->mnFont2, &form->mnFont1, &form->mnFont0}) {
            if (font->Checked()) marked.push_back(font->get_label());
        }
        return marked;
    }

    // Every entry of a menu but the separators, with whether it is enabled.
    static std::vector<std::pair<std::string, bool>> States(Gtk::Menu& menu) {
        std::vector<std::pair<std::string, bool>> states;
        for (Gtk::Widget* child : menu.get_children()) {
            if (dynamic_cast<Gtk::SeparatorMenuItem*>(child)) continue;
            auto& item = dynamic_cast<Gtk::MenuItem&>(*child);
            states.emplace_back(item.get_label(), item.get_sensitive());
        }
        return states;
    }

    int escapedErrors = 0;
};

using Entries = std::vector<std::pair<std::string, bool>>;

TEST_F(PageCommands, FileEntriesFollowTheDocumentEachTimeTheMenuOpens) {
    const Entries without{{"名前を付けて保存(_A)...", false}, {"ページ設定(_U)...", false},
                         {"印刷(_P)...", false},           {"印刷プレビュー(_V)...", true},
                         {"プロパティ(_R)", false},         {"終了(_X)", true}};
    const Entries with{{"名前を付けて保存(_A)...", true}, {"ページ設定(_U)...", true},
                      {"印刷(_P)...", true},           {"印刷プレビュー(_V)...", true},
                      {"プロパティ(_R)", true},         {"終了(_X)", true}};
    Browser().ClearCalls();
    Open(form->menuFile);
    EXPECT_EQ(States(form->menuFileMenu), without);
    Browser().SetHasDocument(true);
    Open(form->menuFile);
    EXPECT_EQ(States(form->menuFileMenu), with);
    Browser().SetHasDocument(false);
    Open(form->menuFile);
    EXPECT_EQ(States(form->menuFileMenu), without);
    CloseMenus();
    EXPECT_TRUE(Browser().Calls().empty()) << "opening the File menu asks the engine nothing more";
}

TEST_F(PageCommands, WithoutADocumentEditIsDisabledAndTheSizeIsSmall) {
    Browser().SetHasDocument(true);
    for (int cmd : {qm::OLECMDID_CUT, qm::OLECMDID_COPY, qm::OLECMDID_PASTE,
                    qm::OLECMDID_SELECTALL}) {
        Browser().SetStatus(cmd, qm::OLECMDF_SUPPORTED | qm::OLECMDF_ENABLED);
    }
    Browser().SetExecOut(qm::OLECMDID_ZOOM, 4);
    Open(form->menuEdit);
    Open(form->mnFontSize);
    ASSERT_EQ(MarkedSizes(), std::vector<std::string>{"最大(_G)"});
    CloseMenus();

    Browser().SetHasDocument(false);
    Browser().ClearCalls();
    Open(form->menuEdit);
    EXPECT_EQ(States(form->menuEditMenu), (Entries{{"切り取り(_T)", false}, {"コピー(_C)", false},
                                                  {"貼り付け(_P)", false},
                                                  {"すべて選択(_A)", false}}));
    Open(form->mnFontSize);
    EXPECT_EQ(MarkedSizes(), std::vector<std::string>{"小(_S)"});
    EXPECT_TRUE(PressInMenu(form->mnFontSizeMenu, GDK_KEY_g));
    EXPECT_EQ(MarkedSizes(), std::vector<std::string>{"小(_S)"});
    EXPECT_TRUE(Browser().Calls().empty()) << "nothing is asked or sent without a document";
}

struct EditCase {
    const char* name;
    int cut, copy, paste, select;  // the engine's answers
    bool cutOn, copyOn, pasteOn, selectOn;
};
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class EditMenu : public PageCommands, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditMenu, EachEntryIsEnabledExactlyWhenTheEngineSaysEnabled) {
    const EditCase& c = GetParam();
    Browser().SetHasDocument(true);
    Browser().SetStatus(qm::OLECMDID_CUT, c.cut);
    Browser().SetStatus(qm::OLECMDID_COPY, c.copy);
    Browser().SetStatus(qm::OLECMDID_PASTE, c.paste);
    Browser().SetStatus(qm::OLECMDID_SELECTALL, c.select);
    Open(form->menuEdit);
    EXPECT_EQ(States(form->menuEditMenu),
              (Entries{{"切り取り(_T)", c.cutOn}, {"コピー(_C)", c.copyOn},
                      {"貼り付け(_P)", c.pasteOn}, {"すべて選択(_A)", c.selectOn}}));
    std::vector<int> asked;
    for (const auto& call : Browser().CallsOf(Method::QueryStatusWB)) asked.push_back(call.cmd);
    EXPECT_EQ(asked, (std::vector<int>{qm::OLECMDID_CUT, qm::OLECMDID_COPY, qm::OLECMDID_PASTE,
                                       qm::OLECMDID_SELECTALL}));
    CloseMenus();
}

constexpr int kOn = qm::OLECMDF_SUPPORTED | qm::OLECMDF_ENABLED;
INSTANTIATE_TEST_SUITE_P(
    Answers, EditMenu,
    ::testing::Values(EditCase{"AllEnabled", kOn, kOn, kOn, kOn, true, true, true, true},
                      EditCase{"CutUnsupported", 0, kOn, kOn, kOn, false, true, true, true},
                      EditCase{"CopySupportedButNotEnabled", kOn, qm::OLECMDF_SUPPORTED, kOn,
                               kOn, true, false, true, true},
                      EditCase{"OnlyTheEnabledBitCounts", qm::OLECMDF_ENABLED, 0xFD, 0x102, 0x1,
                               true, false, true, false}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(PageCommands, AFailingEditQueryLeavesTheEntriesNotYetSet) {
    Browser().SetHasDocument(true);
    Browser().SetStatus(qm::OLECMDID_CUT, kOn);
    Browser().SetStatus(qm::OLECMDID_COPY, qm::OLECMDF_SUPPORTED);
    Browser().FailCommand(qm::OLECMDID_PASTE);
    form->mnPaste.set_sensitive(true);
    form->mnSelect.set_sensitive(false);
    Open(form->menuEdit);
    EXPECT_EQ(States(form->menuEditMenu), (Entries{{"切り取り(_T)", true}, {"コピー(_C)", false},
                                                  {"貼り付け(_P)", true},
                                                  {"すべて選択(_A)", false}}));
    EXPECT_EQ(Browser().CallsOf(Method::QueryStatusWB).size(), 3u) << "select all is not asked";
    EXPECT_EQ(escapedErrors, 0);
    CloseMenus();
}

struct SizeCase {
    const char* name;
    std::optional<OleVariant> answer;  // none: the engine's call fails
    const char* marked;
};
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class TextSizeMenu : public PageCommands, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TextSizeMenu, MarksTheEnginesSizeAlone) {
    const SizeCase& c = GetParam();
    Browser().SetHasDocument(true);
    if (c.answer) {
        Browser().SetExecOut(qm::OLECMDID_ZOOM, *c.answer);
    } else {
        Browser().FailCommand(qm::OLECMDID_ZOOM);
    }
    for (qm::TCheckMenuItem* font :
         {&form->mnFont4, &form->mnFont3, &form->mnFont2, &form->mnFont1, &form->mnFont0}) {
        font->SetChecked(true);
    }
    Open(form->mnFontSize);
    EXPECT_EQ(MarkedSizes(), std::vector<std::string>{c.marked});
    auto asked = Browser().CallsOf(Method::ExecWB);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].cmd, qm::OLECMDID_ZOOM);
    EXPECT_EQ(asked[0].option, qm::OLECMDEXECOPT_DONTPROMPTUSER);
    EXPECT_EQ(asked[0].in, std::optional<OleVariant>(OleVariant{})) << "an empty variant asks";
    EXPECT_TRUE(asked[0].outPassed);
    EXPECT_EQ(escapedErrors, 0);
    CloseMenus();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TextSizeMenu,
    ::testing::Values(SizeCase{"Largest", OleVariant(4), "最大(_G)"},
                      SizeCase{"Middle", OleVariant(2), "中(_M)"},
                      SizeCase{"SevenIsOutOfRange", OleVariant(7), "小(_S)"},
                      SizeCase{"NegativeIsOutOfRange", OleVariant(-1), "小(_S)"},
                      SizeCase{"EmptyReadsAsZero", OleVariant(), "最小(_A)"},
                      SizeCase{"IntegerText", OleVariant(std::string("3")), "大(_L)"},
                      SizeCase{"TextThatIsNoInteger", OleVariant(std::string("large")),
                               "小(_S)"},
                      SizeCase{"FailingCall", std::nullopt, "小(_S)"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(PageCommands, ChoosingLargestSendsFourAndTheMarkFollowsOnTheNextOpening) {
    Browser().SetHasDocument(true);
    Browser().SetExecOut(qm::OLECMDID_ZOOM, 2);
    Open(form->mnFontSize);
    ASSERT_EQ(MarkedSizes(), std::vector<std::string>{"中(_M)"});
    Browser().ClearCalls();
    ASSERT_TRUE(PressInMenu(form->mnFontSizeMenu, GDK_KEY_g));
    auto sent = Browser().CallsOf(Method::ExecWB);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, qm::OLECMDID_ZOOM);
    EXPECT_EQ(sent[0].option, qm::OLECMDEXECOPT_DONTPROMPTUSER);
    EXPECT_EQ(sent[0].in, std::optional<OleVariant>(4));
    EXPECT_TRUE(sent[0].outPassed);
    EXPECT_EQ(MarkedSizes(), std::vector<std::string>{"中(_M)"}) << "choosing marks nothing";

    Browser().SetExecOut(qm::OLECMDID_ZOOM, 4);
    Open(form->mnFontSize);
    EXPECT_EQ(MarkedSizes(), std::vector<std::string>{"最大(_G)"});
    CloseMenus();
}

TEST_F(PageCommands, EachSizeEntrySendsItsOwnSize) {
    Browser().SetHasDocument(true);
    for (qm::TCheckMenuItem* font :
         {&form->mnFont0, &form->mnFont1, &form->mnFont2, &form->mnFont3, &form->mnFont4}) {
        font->activate();
    }
    form->mnFontClick(&form->mnSaveAs);
    std::vector<OleVariant> sent;
    for (const auto& call : Browser().CallsOf(Method::ExecWB)) sent.push_back(call.in.value());
    EXPECT_EQ(sent, (std::vector<OleVariant>{0, 1, 2, 3, 4, 1})) << "any other sender sends 1";
    EXPECT_EQ(MarkedSizes(), std::vector<std::string>{});
}

struct CommandCase {
    const char* name;
    void (*choose)(qm::TMainForm&);
    int cmd;
    int option;
    bool needsDocument;
};
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class PageCommand : public PageCommands, public ::testing::WithParamInterface<CommandCase> {
protected:
    std::vector<qm::FakeBrowser::Call> Sent() { return Browser().CallsOf(Method::ExecWB); }
};

TEST_P(PageCommand, GoesToTheEngineWithItsOption) {
    const CommandCase& c = GetParam();
    c.choose(*form);
    EXPECT_EQ(Sent().size(), c.needsDocument ? 0u : 1u) << "without a document";

    Browser().SetHasDocument(true);
    Browser().ClearCalls();
    c.choose(*form);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, c.cmd);
    EXPECT_EQ(sent[0].option, c.option);
    EXPECT_FALSE(sent[0].in.has_value());
    EXPECT_FALSE(sent[0].outPassed);

    Browser().FailCommand(c.cmd);
    c.choose(*form);
    EXPECT_EQ(escapedErrors, 0) << "a failing command ends quietly";
}

constexpr int kPrompt = qm::OLECMDEXECOPT_PROMPTUSER;
constexpr int kNoPrompt = qm::OLECMDEXECOPT_DONTPROMPTUSER;
INSTANTIATE_TEST_SUITE_P(
    Commands, PageCommand,
    ::testing::Values(
        CommandCase{"SaveAs", [](qm::TMainForm& f) { f.mnSaveAs.activate(); },
                    qm::OLECMDID_SAVEAS, kPrompt, true},
        CommandCase{"PageSetup", [](qm::TMainForm& f) { f.mnSetting.activate(); },
                    qm::OLECMDID_PAGESETUP, kPrompt, false},
        CommandCase{"Print", [](qm::TMainForm& f) { f.mnPrint.activate(); },
                    qm::OLECMDID_PRINT, kPrompt, true},
        CommandCase{"PrintButton", [](qm::TMainForm& f) { f.btnPrint.clicked(); },
                    qm::OLECMDID_PRINT, kPrompt, true},
        CommandCase{"PrintPreview", [](qm::TMainForm& f) { f.mnPreview.activate(); },
                    qm::OLECMDID_PRINTPREVIEW, kPrompt, true},
        CommandCase{"Properties", [](qm::TMainForm& f) { f.mnProperty.activate(); },
                    qm::OLECMDID_PROPERTIES, kPrompt, true},
        CommandCase{"Cut", [](qm::TMainForm& f) { f.mnCut.activate(); }, qm::OLECMDID_CUT,
                    kNoPrompt, false},
        CommandCase{"Copy", [](qm::TMainForm& f) { f.mnCopy.activate(); }, qm::OLECMDID_COPY,
                    kNoPrompt, false},
        CommandCase{"Paste", [](qm::TMainForm& f) { f.mnPaste.activate(); },
                    qm::OLECMDID_PASTE, kNoPrompt, false},
        CommandCase{"SelectAll", [](qm::TMainForm& f) { f.mnSelect.activate(); },
                    qm::OLECMDID_SELECTALL, kNoPrompt, false}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
