// The File and Edit menus and the text-size submenu on a fake engine: the entries' states set
// each time a menu opens, and the commands handed to the engine.
#include "MainWindowFixture.h"

#include "support/MenuKeys.h"

using namespace qmtest;
using Method = qm::FakeBrowser::Method;
using qm::OleVariant;
using qm::MainWindow;

namespace {

class PageCommands : public MainFormTest {
protected:
    void SetUp() override {
        show();
        qm::set_application_error_handler([this](std::exception_ptr) { ++escapedErrors; });
    }

    // Opens a menu of the menu bar, or the text-size submenu inside the view menu, from the
    // keyboard; the entries' states are read while it is open.
    void open(Gtk::MenuItem& title) {
        MainWindow& f = *form;
        bool opened = false;
        if (&title == &f.file_menu_item) {
            opened = open_from_menu_bar(f, f.menu_bar, GDK_KEY_f, f.file_menu);
        } else if (&title == &f.edit_menu_item) {
            opened = open_from_menu_bar(f, f.menu_bar, GDK_KEY_e, f.edit_menu);
        } else {
            opened = open_from_menu_bar(f, f.menu_bar, GDK_KEY_v, f.view_menu) &&
                     press_in_menu(f.view_menu, GDK_KEY_x, &f.text_size_menu);
        }
        EXPECT_TRUE(opened) << title.get_label() << " did not open";
    }
    void close_menus() {
        form->menu_bar.deactivate();
        drain(std::chrono::milliseconds(20));
    }

    // The text-size entries marked, by caption.
    std::vector<std::string> marked_sizes() {
        std::vector<std::string> marked;
        for (qm::CheckMenuItem* font :
             {&form->text_size_largest_item, &form->text_size_larger_item, &form->text_size_medium_item, &form->text_size_smaller_item, &form->text_size_smallest_item}) {
            if (font->checked()) marked.push_back(font->get_label());
        }
        return marked;
    }

    // Every entry of a menu but the separators, with whether it is enabled.
    static std::vector<std::pair<std::string, bool>> states(Gtk::Menu& menu) {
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
    browser().clear_calls();
    open(form->file_menu_item);
    EXPECT_EQ(states(form->file_menu), without);
    browser().set_has_document(true);
    open(form->file_menu_item);
    EXPECT_EQ(states(form->file_menu), with);
    browser().set_has_document(false);
    open(form->file_menu_item);
    EXPECT_EQ(states(form->file_menu), without);
    close_menus();
    EXPECT_TRUE(browser().calls().empty()) << "opening the File menu asks the engine nothing more";
}

TEST_F(PageCommands, WithoutADocumentEditIsDisabledAndTheSizeIsSmall) {
    browser().set_has_document(true);
    for (int cmd : {qm::OLECMDID_CUT, qm::OLECMDID_COPY, qm::OLECMDID_PASTE,
                    qm::OLECMDID_SELECTALL}) {
        browser().set_status(cmd, qm::OLECMDF_SUPPORTED | qm::OLECMDF_ENABLED);
    }
    browser().set_exec_out(qm::OLECMDID_ZOOM, 4);
    open(form->edit_menu_item);
    open(form->text_size_item);
    ASSERT_EQ(marked_sizes(), std::vector<std::string>{"最大(_G)"});
    close_menus();

    browser().set_has_document(false);
    browser().clear_calls();
    open(form->edit_menu_item);
    EXPECT_EQ(states(form->edit_menu), (Entries{{"切り取り(_T)", false}, {"コピー(_C)", false},
                                                  {"貼り付け(_P)", false},
                                                  {"すべて選択(_A)", false}}));
    open(form->text_size_item);
    EXPECT_EQ(marked_sizes(), std::vector<std::string>{"小(_S)"});
    EXPECT_TRUE(press_in_menu(form->text_size_menu, GDK_KEY_g));
    EXPECT_EQ(marked_sizes(), std::vector<std::string>{"小(_S)"});
    EXPECT_TRUE(browser().calls().empty()) << "nothing is asked or sent without a document";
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
    browser().set_has_document(true);
    browser().set_status(qm::OLECMDID_CUT, c.cut);
    browser().set_status(qm::OLECMDID_COPY, c.copy);
    browser().set_status(qm::OLECMDID_PASTE, c.paste);
    browser().set_status(qm::OLECMDID_SELECTALL, c.select);
    open(form->edit_menu_item);
    EXPECT_EQ(states(form->edit_menu),
              (Entries{{"切り取り(_T)", c.cutOn}, {"コピー(_C)", c.copyOn},
                      {"貼り付け(_P)", c.pasteOn}, {"すべて選択(_A)", c.selectOn}}));
    std::vector<int> asked;
    for (const auto& call : browser().calls_of(Method::query_status_wb)) asked.push_back(call.cmd);
    EXPECT_EQ(asked, (std::vector<int>{qm::OLECMDID_CUT, qm::OLECMDID_COPY, qm::OLECMDID_PASTE,
                                       qm::OLECMDID_SELECTALL}));
    close_menus();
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
    browser().set_has_document(true);
    browser().set_status(qm::OLECMDID_CUT, kOn);
    browser().set_status(qm::OLECMDID_COPY, qm::OLECMDF_SUPPORTED);
    browser().fail_command(qm::OLECMDID_PASTE);
    form->paste_item.set_sensitive(true);
    form->select_all_item.set_sensitive(false);
    open(form->edit_menu_item);
    EXPECT_EQ(states(form->edit_menu), (Entries{{"切り取り(_T)", true}, {"コピー(_C)", false},
                                                  {"貼り付け(_P)", true},
                                                  {"すべて選択(_A)", false}}));
    EXPECT_EQ(browser().calls_of(Method::query_status_wb).size(), 3u) << "select all is not asked";
    EXPECT_EQ(escapedErrors, 0);
    close_menus();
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
    browser().set_has_document(true);
    if (c.answer) {
        browser().set_exec_out(qm::OLECMDID_ZOOM, *c.answer);
    } else {
        browser().fail_command(qm::OLECMDID_ZOOM);
    }
    for (qm::CheckMenuItem* font :
         {&form->text_size_largest_item, &form->text_size_larger_item, &form->text_size_medium_item, &form->text_size_smaller_item, &form->text_size_smallest_item}) {
        font->set_checked(true);
    }
    open(form->text_size_item);
    EXPECT_EQ(marked_sizes(), std::vector<std::string>{c.marked});
    auto asked = browser().calls_of(Method::exec_wb);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].cmd, qm::OLECMDID_ZOOM);
    EXPECT_EQ(asked[0].option, qm::OLECMDEXECOPT_DONTPROMPTUSER);
    EXPECT_EQ(asked[0].in, std::optional<OleVariant>(OleVariant{})) << "an empty variant asks";
    EXPECT_TRUE(asked[0].outPassed);
    EXPECT_EQ(escapedErrors, 0);
    close_menus();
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
    browser().set_has_document(true);
    browser().set_exec_out(qm::OLECMDID_ZOOM, 2);
    open(form->text_size_item);
    ASSERT_EQ(marked_sizes(), std::vector<std::string>{"中(_M)"});
    browser().clear_calls();
    ASSERT_TRUE(press_in_menu(form->text_size_menu, GDK_KEY_g));
    auto sent = browser().calls_of(Method::exec_wb);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, qm::OLECMDID_ZOOM);
    EXPECT_EQ(sent[0].option, qm::OLECMDEXECOPT_DONTPROMPTUSER);
    EXPECT_EQ(sent[0].in, std::optional<OleVariant>(4));
    EXPECT_TRUE(sent[0].outPassed);
    EXPECT_EQ(marked_sizes(), std::vector<std::string>{"中(_M)"}) << "choosing marks nothing";

    browser().set_exec_out(qm::OLECMDID_ZOOM, 4);
    open(form->text_size_item);
    EXPECT_EQ(marked_sizes(), std::vector<std::string>{"最大(_G)"});
    close_menus();
}

TEST_F(PageCommands, EachSizeEntrySendsItsOwnSize) {
    browser().set_has_document(true);
    for (qm::CheckMenuItem* font :
         {&form->text_size_smallest_item, &form->text_size_smaller_item, &form->text_size_medium_item, &form->text_size_larger_item, &form->text_size_largest_item}) {
        font->activate();
    }
    form->on_text_size_item_activate(&form->save_as_item);
    std::vector<OleVariant> sent;
    for (const auto& call : browser().calls_of(Method::exec_wb)) sent.push_back(call.in.value());
    EXPECT_EQ(sent, (std::vector<OleVariant>{0, 1, 2, 3, 4, 1})) << "any other sender sends 1";
    EXPECT_EQ(marked_sizes(), std::vector<std::string>{});
}

struct CommandCase {
    const char* name;
    void (*choose)(qm::MainWindow&);
    int cmd;
    int option;
    bool needsDocument;
};
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class PageCommand : public PageCommands, public ::testing::WithParamInterface<CommandCase> {
protected:
    std::vector<qm::FakeBrowser::Call> sent() { return browser().calls_of(Method::exec_wb); }
};

TEST_P(PageCommand, GoesToTheEngineWithItsOption) {
    const CommandCase& c = GetParam();
    c.choose(*form);
    EXPECT_EQ(sent().size(), c.needsDocument ? 0u : 1u) << "without a document";

    browser().set_has_document(true);
    browser().clear_calls();
    c.choose(*form);
    auto commands = sent();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].cmd, c.cmd);
    EXPECT_EQ(commands[0].option, c.option);
    EXPECT_FALSE(commands[0].in.has_value());
    EXPECT_FALSE(commands[0].outPassed);

    browser().fail_command(c.cmd);
    c.choose(*form);
    EXPECT_EQ(escapedErrors, 0) << "a failing command ends quietly";
}

constexpr int kPrompt = qm::OLECMDEXECOPT_PROMPTUSER;
constexpr int kNoPrompt = qm::OLECMDEXECOPT_DONTPROMPTUSER;
INSTANTIATE_TEST_SUITE_P(
    Commands, PageCommand,
    ::testing::Values(
        CommandCase{"SaveAs", [](qm::MainWindow& f) { f.save_as_item.activate(); },
                    qm::OLECMDID_SAVEAS, kPrompt, true},
        CommandCase{"PageSetup", [](qm::MainWindow& f) { f.page_setup_item.activate(); },
                    qm::OLECMDID_PAGESETUP, kPrompt, false},
        CommandCase{"Print", [](qm::MainWindow& f) { f.print_item.activate(); },
                    qm::OLECMDID_PRINT, kPrompt, true},
        CommandCase{"PrintButton", [](qm::MainWindow& f) { f.print_button.clicked(); },
                    qm::OLECMDID_PRINT, kPrompt, true},
        CommandCase{"PrintPreview", [](qm::MainWindow& f) { f.print_preview_item.activate(); },
                    qm::OLECMDID_PRINTPREVIEW, kPrompt, true},
        CommandCase{"Properties", [](qm::MainWindow& f) { f.properties_item.activate(); },
                    qm::OLECMDID_PROPERTIES, kPrompt, true},
        CommandCase{"Cut", [](qm::MainWindow& f) { f.cut_item.activate(); }, qm::OLECMDID_CUT,
                    kNoPrompt, false},
        CommandCase{"Copy", [](qm::MainWindow& f) { f.copy_item.activate(); }, qm::OLECMDID_COPY,
                    kNoPrompt, false},
        CommandCase{"Paste", [](qm::MainWindow& f) { f.paste_item.activate(); },
                    qm::OLECMDID_PASTE, kNoPrompt, false},
        CommandCase{"SelectAll", [](qm::MainWindow& f) { f.select_all_item.activate(); },
                    qm::OLECMDID_SELECTALL, kNoPrompt, false}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
