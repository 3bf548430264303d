// The File and Edit menus and the text-size submenu on a fake engine: the entries' states set
// each time a menu opens, and the commands handed to the engine.
#include "MainWindowFixture.h"

#include "support/MenuKeys.h"

using namespace qmtest;
using Method = qm::FakeBrowser::Method;
using qm::MainWindow;

namespace {

// Shows a window for each test and offers helpers that open menus by keyboard and read their
// entries. Entry states are set on opening, so a test prepares the fake engine first, then calls
// open(), then reads.
class PageCommands : public MainWindowTest {
protected:
    void SetUp() override {
        show();
        // Errors that reach the application's handler are counted here instead of being shown in a
        // box, so a test can assert that a failing engine call was dealt with before it got this
        // far.
        qm::set_application_error_handler([this](std::exception_ptr) { ++escapedErrors; });
    }

    // Opens a menu of the menu bar, or the text-size submenu inside the view menu, from the
    // keyboard; the entries' states are read while it is open.
    void open(Gtk::MenuItem& title) {
        MainWindow& f = *window;
        bool opened = false;
        // The title is recognised by its address. Anything other than the File or Edit title is
        // taken as the text-size entry.
        if (&title == &f.menu().file_menu_item) {
            opened = open_from_menu_bar(f, f.menu(), GDK_KEY_f, f.menu().file_menu);
        } else if (&title == &f.menu().edit_menu_item) {
            opened = open_from_menu_bar(f, f.menu(), GDK_KEY_e, f.menu().edit_menu);
        } else {
            // The submenu hangs under the view menu, so that menu has to open first; if it does
            // not, the && keeps the second key from being sent.
            opened = open_from_menu_bar(f, f.menu(), GDK_KEY_v, f.menu().view_menu) &&
                     press_in_menu(f.menu().view_menu, GDK_KEY_x, &f.menu().text_size_menu);
        }
        EXPECT_TRUE(opened) << title.get_label() << " did not open";
    }
    void close_menus() {
        window->menu().deactivate();
        // Waits until none of the four menus is mapped, so a test does not go on, or end, with one
        // still on the screen.
        EXPECT_TRUE(run_until([&] {
            const auto& menu = window->menu();
            return !menu.file_menu.get_mapped() && !menu.edit_menu.get_mapped() &&
                   !menu.view_menu.get_mapped() && !menu.text_size_menu.get_mapped();
        }));
    }

    // The text-size entries marked, by caption.
    std::vector<std::string> marked_sizes() {
        std::vector<std::string> marked;
        // Runs from largest to smallest, which fixes the order of the result if more than one is
        // marked. The captions keep their mnemonic underscore, as in "最大(_G)".
        for (qm::CheckMenuItem* font :
             {&window->menu().text_size_largest_item, &window->menu().text_size_larger_item,
              &window->menu().text_size_medium_item, &window->menu().text_size_smaller_item,
              &window->menu().text_size_smallest_item}) {
            if (font->checked()) marked.push_back(font->get_label());
        }
        return marked;
    }

    // Every entry of a menu but the separators, with whether it is enabled.
    static std::vector<std::pair<std::string, bool>> states(Gtk::Menu& menu) {
        std::vector<std::pair<std::string, bool>> states;
        for (Gtk::Widget* child : menu.get_children()) {
            // A separator is itself a kind of menu item in GTK, so it has to be skipped before the
            // cast below, which would accept it. A child that is no menu item at all makes that
            // reference cast throw.
            if (dynamic_cast<Gtk::SeparatorMenuItem*>(child)) continue;
            auto& item = dynamic_cast<Gtk::MenuItem&>(*child);
            states.emplace_back(item.get_label(), item.get_sensitive());
        }
        return states;
    }

    // Errors that got past the commands and menu handlers; 0 means that each failure was absorbed
    // where it happened.
    int escapedErrors = 0;
};

using Entries = std::vector<std::pair<std::string, bool>>;

TEST_F(PageCommands, FileEntriesFollowTheDocumentEachTimeTheMenuOpens) {
    // Print preview and Exit are enabled in both tables. The other four entries follow the
    // document.
    const Entries without{
        {"名前を付けて保存(_A)...", false}, {"ページ設定(_U)...", false}, {"印刷(_P)...", false},
        {"印刷プレビュー(_V)...", true},    {"プロパティ(_R)", false},    {"終了(_X)", true}};
    const Entries with{
        {"名前を付けて保存(_A)...", true}, {"ページ設定(_U)...", true}, {"印刷(_P)...", true},
        {"印刷プレビュー(_V)...", true},   {"プロパティ(_R)", true},    {"終了(_X)", true}};
    browser().clear_calls();
    open(window->menu().file_menu_item);
    EXPECT_EQ(states(window->menu().file_menu), without);
    // The document comes and then goes between openings, so the entries must be switched on and
    // also off again. A state set only once, or only ever enabled, would fail the second or third
    // comparison.
    browser().set_has_document(true);
    open(window->menu().file_menu_item);
    EXPECT_EQ(states(window->menu().file_menu), with);
    browser().set_has_document(false);
    open(window->menu().file_menu_item);
    EXPECT_EQ(states(window->menu().file_menu), without);
    close_menus();
    EXPECT_TRUE(browser().calls().empty()) << "opening the File menu asks the engine nothing more";
}

TEST_F(PageCommands, WithoutADocumentEditIsDisabledAndTheSizeIsSmall) {
    browser().set_has_document(true);
    browser().set_editing_state({true, true, true});
    // 4 is the engine's number for the largest size. Starting with everything enabled and Largest
    // marked means the second half sees real changes and not untouched defaults.
    browser().set_text_size_answer(4);
    open(window->menu().edit_menu_item);
    open(window->menu().text_size_item);
    ASSERT_EQ(marked_sizes(), std::vector<std::string>{"最大(_G)"});
    close_menus();

    browser().set_has_document(false);
    browser().clear_calls();
    open(window->menu().edit_menu_item);
    EXPECT_EQ(states(window->menu().edit_menu), (Entries{{"切り取り(_T)", false},
                                                         {"コピー(_C)", false},
                                                         {"貼り付け(_P)", false},
                                                         {"すべて選択(_A)", false}}));
    open(window->menu().text_size_item);
    // The fake would still answer 4, but without a document it is not asked and the mark falls
    // back to Small.
    EXPECT_EQ(marked_sizes(), std::vector<std::string>{"小(_S)"});
    // The key for Largest is accepted by the menu, but no size is sent and the mark stays on
    // Small.
    EXPECT_TRUE(press_in_menu(window->menu().text_size_menu, GDK_KEY_g));
    EXPECT_EQ(marked_sizes(), std::vector<std::string>{"小(_S)"});
    EXPECT_TRUE(browser().calls().empty()) << "nothing is asked or sent without a document";
}

// One answer of the engine to the editing query, and the name under which the test case is listed.
struct EditCase {
    const char* name;
    qm::EditingState engine;  // the engine's answer
};
// GoogleTest finds this overload by the argument's type and prints the name in its messages;
// without it the parameter would be shown as raw bytes.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

// PageCommands already derives from the test base class, so only the parameter interface is added
// to make TEST_P usable.
class EditMenu : public PageCommands, public ::testing::WithParamInterface<EditCase> {};

// Select all needs no selection: it is enabled whenever a document is shown.
TEST_P(EditMenu, EachClipboardEntryFollowsItsOwnStateAndSelectAllTheDocument) {
    const EditCase& c = GetParam();
    browser().set_has_document(true);
    browser().set_editing_state(c.engine);
    browser().clear_calls();
    open(window->menu().edit_menu_item);
    EXPECT_EQ(states(window->menu().edit_menu), (Entries{{"切り取り(_T)", c.engine.cut},
                                                         {"コピー(_C)", c.engine.copy},
                                                         {"貼り付け(_P)", c.engine.paste},
                                                         {"すべて選択(_A)", true}}));
    // The whole call list is compared, so the three clipboard entries have to share a single
    // answer and no other call may slip in.
    EXPECT_EQ(browser().methods(), std::vector<Method>{Method::editing_state})
        << "the engine is asked once";
    close_menus();
}

// One entry at a time is available in three of the cases, which shows up any two that were
// swapped. The last argument builds the test names from the case names, so these must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(Answers, EditMenu,
                         ::testing::Values(EditCase{"AllAvailable", {true, true, true}},
                                           EditCase{"NoneAvailable", {false, false, false}},
                                           EditCase{"CutOnly", {true, false, false}},
                                           EditCase{"CopyOnly", {false, true, false}},
                                           EditCase{"PasteOnly", {false, false, true}},
                                           EditCase{"CopyAndPasteOutsideAField",
                                                    {false, true, true}}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(PageCommands, AFailingEditQueryLeavesTheEntriesNotYetSet) {
    browser().set_has_document(true);
    browser().set_editing_state({true, true, true});
    browser().fail(Method::editing_state);
    // Alternating states are set beforehand so that "left alone" can be told from "all enabled"
    // and "all disabled". The answer prepared above would enable every entry if it were used in
    // spite of the failure.
    window->menu().cut_item.set_sensitive(true);
    window->menu().copy_item.set_sensitive(false);
    window->menu().paste_item.set_sensitive(true);
    window->menu().select_all_item.set_sensitive(false);
    browser().clear_calls();
    open(window->menu().edit_menu_item);
    EXPECT_EQ(states(window->menu().edit_menu), (Entries{{"切り取り(_T)", true},
                                                         {"コピー(_C)", false},
                                                         {"貼り付け(_P)", true},
                                                         {"すべて選択(_A)", false}}));
    // The failed query is not tried again, and its error ends inside the menu's handler. Select
    // all keeps its old state too, though a document is shown, because the failure comes before it
    // is set.
    EXPECT_EQ(browser().calls_of(Method::editing_state).size(), 1u);
    EXPECT_EQ(escapedErrors, 0);
    close_menus();
}

// An answer to the size query and the caption of the one entry that must then be marked.
struct SizeCase {
    const char* name;
    std::optional<int> answer;  // none: the engine's call fails
    const char* marked;
};
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class TextSizeMenu : public PageCommands, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TextSizeMenu, MarksTheEnginesSizeAlone) {
    const SizeCase& c = GetParam();
    browser().set_has_document(true);
    if (c.answer) {
        browser().set_text_size_answer(*c.answer);
    } else {
        browser().fail(Method::text_size);
    }
    // All five are marked first, so the opening has to clear four of them and not merely set the
    // right one.
    for (qm::CheckMenuItem* font :
         {&window->menu().text_size_largest_item, &window->menu().text_size_larger_item,
          &window->menu().text_size_medium_item, &window->menu().text_size_smaller_item,
          &window->menu().text_size_smallest_item}) {
        font->set_checked(true);
    }
    // Comes after the marks are set, so that the list compared below holds only what the opening
    // itself asked.
    browser().clear_calls();
    open(window->menu().text_size_item);
    EXPECT_EQ(marked_sizes(), std::vector<std::string>{c.marked});
    EXPECT_EQ(browser().methods(), std::vector<Method>{Method::text_size})
        << "opening asks the size once and sets nothing";
    EXPECT_EQ(escapedErrors, 0);
    close_menus();
}

// Sizes run from 0 for the smallest to 4 for the largest. An answer outside that range, such as 7
// or -1, and a call that fails all end at Small, the same mark as without a document.
INSTANTIATE_TEST_SUITE_P(Answers, TextSizeMenu,
                         ::testing::Values(SizeCase{"Largest", 4, "最大(_G)"},
                                           SizeCase{"Middle", 2, "中(_M)"},
                                           SizeCase{"Smallest", 0, "最小(_A)"},
                                           SizeCase{"SevenIsOutOfRange", 7, "小(_S)"},
                                           SizeCase{"NegativeIsOutOfRange", -1, "小(_S)"},
                                           SizeCase{"FailingCall", std::nullopt, "小(_S)"}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(PageCommands, ChoosingLargestSendsFourAndTheMarkFollowsOnTheNextOpening) {
    browser().set_has_document(true);
    browser().set_text_size_answer(2);
    open(window->menu().text_size_item);
    ASSERT_EQ(marked_sizes(), std::vector<std::string>{"中(_M)"});
    browser().clear_calls();
    // The fake goes on answering 2 after this choice, so the mark can move only when the answer
    // changes and the menu is opened again.
    ASSERT_TRUE(press_in_menu(window->menu().text_size_menu, GDK_KEY_g));
    auto sent = browser().calls_of(Method::set_text_size);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size, 4);
    // A plain GTK check item flips its own mark when activated. Here the mark is left to the next
    // opening, so it shows the engine's size and not the user's last wish.
    EXPECT_EQ(marked_sizes(), std::vector<std::string>{"中(_M)"}) << "choosing marks nothing";

    browser().set_text_size_answer(4);
    open(window->menu().text_size_item);
    EXPECT_EQ(marked_sizes(), std::vector<std::string>{"最大(_G)"});
    close_menus();
}

TEST_F(PageCommands, EachSizeEntrySendsItsOwnSize) {
    browser().set_has_document(true);
    // Goes from smallest to largest, the reverse of marked_sizes(), so the sizes sent must read 0,
    // 1, 2, 3, 4.
    for (qm::CheckMenuItem* font :
         {&window->menu().text_size_smallest_item, &window->menu().text_size_smaller_item,
          &window->menu().text_size_medium_item, &window->menu().text_size_larger_item,
          &window->menu().text_size_largest_item}) {
        font->activate();
    }
    std::vector<int> sent;
    for (const auto& call : browser().calls_of(Method::set_text_size)) sent.push_back(call.size);
    EXPECT_EQ(sent, (std::vector<int>{0, 1, 2, 3, 4}));
    // The entries were activated without opening the menu, so no size was ever asked for and
    // nothing is marked.
    EXPECT_EQ(marked_sizes(), std::vector<std::string>{});
}

// One way of choosing a command, the engine call it must lead to, and whether it is held back
// while no document is shown. A plain function pointer is enough because the lambdas in the table
// capture nothing.
struct CommandCase {
    const char* name;
    void (*choose)(qm::MainWindow&);
    Method method;
    bool needsDocument;
};
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class PageCommand : public PageCommands, public ::testing::WithParamInterface<CommandCase> {};

// Save as, print, preview and properties open the engine's own dialog or window; the
// clipboard commands act at once.
TEST_P(PageCommand, GoesToTheEngine) {
    const CommandCase& c = GetParam();
    browser().clear_calls();
    // The same choice is made three times: without a document, with one, and with the engine call
    // failing. The first round counts only the command's own calls, while the second requires it
    // to be the only call of any kind.
    c.choose(*window);
    EXPECT_EQ(browser().calls_of(c.method).size(), c.needsDocument ? 0u : 1u)
        << "without a document";

    browser().set_has_document(true);
    browser().clear_calls();
    c.choose(*window);
    EXPECT_EQ(browser().methods(), std::vector<Method>{c.method});

    // Set last, because the two rounds before it need the call to succeed.
    browser().fail(c.method);
    c.choose(*window);
    EXPECT_EQ(escapedErrors, 0) << "a failing command ends quietly";
}

// Print is listed twice, for the menu entry and the tool bar button, which must act alike. Page
// setup and the clipboard commands reach the engine even without a document: the entries are
// activated directly, without the opening that would set their states.
INSTANTIATE_TEST_SUITE_P(
    Commands, PageCommand,
    ::testing::Values(
        CommandCase{"SaveAs", [](qm::MainWindow& f) { f.menu().save_as_item.activate(); },
                    Method::save_as, true},
        CommandCase{"PageSetup", [](qm::MainWindow& f) { f.menu().page_setup_item.activate(); },
                    Method::page_setup, false},
        CommandCase{"Print", [](qm::MainWindow& f) { f.menu().print_item.activate(); },
                    Method::print, true},
        CommandCase{"PrintButton", [](qm::MainWindow& f) { f.tool_bar().print_button.clicked(); },
                    Method::print, true},
        CommandCase{"PrintPreview",
                    [](qm::MainWindow& f) { f.menu().print_preview_item.activate(); },
                    Method::print_preview, true},
        CommandCase{"Properties", [](qm::MainWindow& f) { f.menu().properties_item.activate(); },
                    Method::show_properties, true},
        CommandCase{"Cut", [](qm::MainWindow& f) { f.menu().cut_item.activate(); }, Method::cut,
                    false},
        CommandCase{"Copy", [](qm::MainWindow& f) { f.menu().copy_item.activate(); }, Method::copy,
                    false},
        CommandCase{"Paste", [](qm::MainWindow& f) { f.menu().paste_item.activate(); },
                    Method::paste, false},
        CommandCase{"SelectAll", [](qm::MainWindow& f) { f.menu().select_all_item.activate(); },
                    Method::select_all, false}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
