/*
 * Runs the message box over a parent window at a known place, answers it by button, key or close
 * request, and compares what it showed and what it returned. ask() installs a hook and then runs
 * the box, which blocks; the hook copies what is on screen into `seen` and only then gives the
 * answer that lets the call return. The tests therefore read `seen` after ask() has come back. One
 * parameterised test goes through the kinds of box and the ways to answer, and the others check
 * the text and the placing.
 */
#include "support/GuiEvents.h"
#include "support/MainLoop.h"
#include "support/ModalAnswers.h"
#include "widgets/MessageDialog.h"
#include "widgets/Placement.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

using qm::MessageAnswer;
using qm::MessageButtons;
using qm::MessageDialog;
using qm::MessageKind;

namespace {

// Holds copies of what the box showed, because the tests look at them after the box has been
// answered.
struct Seen {
    std::string title;
    std::string text;
    std::string icon;
    std::vector<std::string> buttons;
    bool modal = false;
    const Gtk::Window* owner = nullptr;
    Gdk::Rectangle bounds;
};

class MessageDlgTest : public ::testing::Test {
protected:
    void SetUp() override { show_parent_at(100, 80); }
    void TearDown() override { qmtest::stop_answering_modal_windows(); }

    // The size and place given here are the numbers the centring tests count with. It waits until
    // the window is mapped, so that the box opens over a parent that is really on screen.
    void show_parent_at(int x, int y) {
        parent.set_default_size(600, 400);
        parent.move(x, y);
        parent.show();
        ASSERT_TRUE(qmtest::run_until([&] { return parent.get_mapped(); }));
    }

    // Shows a box over `owner`; the hook records what it shows and then `answer`s it.
    MessageAnswer ask(std::string_view text, MessageKind kind, MessageButtons buttons,
                      std::function<void(MessageDialog&)> answer, Gtk::Window* owner) {
        qmtest::answer_modal_windows([&](MessageDialog& box) {
            ASSERT_TRUE(box.get_mapped());
            seen.title = box.get_title();
            seen.text = box.text();
            seen.icon = box.icon_name();
            // Labels are added to those already there, so `seen` fits one ask() per test; a second
            // would lengthen the list.
            for (Gtk::Button* b : box.buttons()) seen.buttons.push_back(b->get_label());
            seen.modal = box.get_modal();
            seen.owner = box.get_transient_for();
            // The extents take in the frame the window manager draws, so placing is measured on
            // the outer edges. They are read before the answer, while the box still has its
            // window.
            box.get_window()->get_frame_extents(seen.bounds);
            // Comes last, since answering closes the box and everything above reads it while open.
            answer(box);
        });
        return qm::run_message_dialog(owner, text, kind, buttons);
    }
    // The usual case, with the fixture's window as the owner; the longer form is for a test that
    // wants another owner or none.
    MessageAnswer ask(std::string_view text, MessageKind kind, MessageButtons buttons,
                      std::function<void(MessageDialog&)> answer) {
        return ask(text, kind, buttons, std::move(answer), &parent);
    }

    Gtk::Window parent;
    Seen seen;
};

enum class Answer { First, Second, Escape, close, AltY, AltN };

// Buttons are taken by their place in the box. at() throws if the box has fewer, so asking for a
// second button on an OK box fails instead of reading past the end.
void give(MessageDialog& box, Answer answer) {
    switch (answer) {
    case Answer::First: box.buttons().at(0)->clicked(); break;
    case Answer::Second: box.buttons().at(1)->clicked(); break;
    case Answer::Escape: qmtest::send_key(box, GDK_KEY_Escape); break;
    case Answer::close: qmtest::send_close(box); break;
    case Answer::AltY: qmtest::send_key(box, GDK_KEY_y, GDK_MOD1_MASK); break;
    case Answer::AltN: qmtest::send_key(box, GDK_KEY_n, GDK_MOD1_MASK); break;
    }
}

// One row of the table: how the box is asked for and answered, then what it must show and return.
// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
struct KindCase {
    const char* name;
    MessageKind kind;
    MessageButtons buttons;
    Answer answer;
    const char* title;
    const char* icon;
    std::vector<std::string> labels;
    MessageAnswer result;
};

// The fixture is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class MessageDlgKindTest : public MessageDlgTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(MessageDlgKindTest, ShowsTitleSymbolAndButtonsOfItsKind) {
    const KindCase& c = GetParam();
    MessageAnswer result =
        ask("text", c.kind, c.buttons, [&](MessageDialog& box) { give(box, c.answer); });
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.buttons, c.labels);
    EXPECT_EQ(result, c.result);
}

const std::vector<std::string> kOk{"OK"};
// The underscored letters are the access keys that the Alt+Y and Alt+N rows press.
const std::vector<std::string> kYesNo{"はい(_Y)", "いいえ(_N)"};

// Escape gives the answer that changes nothing: no where there is a choice, and ok where that is
// the only button. Closing a yes/no box also counts as no.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageDlgKindTest,
    ::testing::Values(
        KindCase{"WarningOK", MessageKind::warning, MessageButtons::ok, Answer::First, "警告",
                 "dialog-warning", kOk, MessageAnswer::ok},
        KindCase{"ErrorOK", MessageKind::error, MessageButtons::ok, Answer::First, "エラー",
                 "dialog-error", kOk, MessageAnswer::ok},
        KindCase{"ErrorEscape", MessageKind::error, MessageButtons::ok, Answer::Escape, "エラー",
                 "dialog-error", kOk, MessageAnswer::ok},
        KindCase{"ConfirmYes", MessageKind::confirmation, MessageButtons::yes_no, Answer::First,
                 "確認", "dialog-question", kYesNo, MessageAnswer::yes},
        KindCase{"ConfirmNo", MessageKind::confirmation, MessageButtons::yes_no, Answer::Second,
                 "確認", "dialog-question", kYesNo, MessageAnswer::no},
        KindCase{"ConfirmAccessKeyY", MessageKind::confirmation, MessageButtons::yes_no,
                 Answer::AltY, "確認", "dialog-question", kYesNo, MessageAnswer::yes},
        KindCase{"ConfirmAccessKeyN", MessageKind::confirmation, MessageButtons::yes_no,
                 Answer::AltN, "確認", "dialog-question", kYesNo, MessageAnswer::no},
        KindCase{"ConfirmEscape", MessageKind::confirmation, MessageButtons::yes_no, Answer::Escape,
                 "確認", "dialog-question", kYesNo, MessageAnswer::no},
        KindCase{"ConfirmClosed", MessageKind::confirmation, MessageButtons::yes_no, Answer::close,
                 "確認", "dialog-question", kYesNo, MessageAnswer::no}),
    [](const ::testing::TestParamInfo<KindCase>& p) { return p.param.name; });

TEST_F(MessageDlgTest, ALoneCarriageReturnBreaksTheLine) {
    ask("/data/Ärger は\rすでに登録されています。\r\nend", MessageKind::warning, MessageButtons::ok,
        [](MessageDialog& box) { give(box, Answer::First); });
    // The lone \r becomes one line break and the pair \r\n also becomes one, not two.
    EXPECT_EQ(seen.text, "/data/Ärger は\nすでに登録されています。\nend");
}

TEST_F(MessageDlgTest, TextInAnotherCharsetIsShownNotDropped) {
    ask("/caf\xE9\rを削除します。", MessageKind::confirmation, MessageButtons::yes_no,
        [](MessageDialog& box) { give(box, Answer::Second); });
    // The byte E9 followed by \r is not valid UTF-8. It alone is replaced by U+FFFD, the three
    // bytes EF BF BD, while the text around it stays and the \r still breaks the line.
    EXPECT_EQ(seen.text, "/caf\xEF\xBF\xBD\nを削除します。");
}

TEST_F(MessageDlgTest, ModalAndCentredOnItsParent) {
    ask("text", MessageKind::warning, MessageButtons::ok,
        [](MessageDialog& box) { give(box, Answer::First); });
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.owner, &parent);
    // The parent is 600 by 400 at 100, 80, so a box 200 wide, for example, would start at 100 +
    // 400 / 2 = 300.
    EXPECT_EQ(seen.bounds.get_x(), 100 + (600 - seen.bounds.get_width()) / 2);
    EXPECT_EQ(seen.bounds.get_y(), 80 + (400 - seen.bounds.get_height()) / 2);
}

TEST_F(MessageDlgTest, NeverPlacedAboveOrLeftOfTheScreen) {
    parent.hide();
    // The parent's middle now lies at -500 + 300 = -200 across and -380 + 200 = -180 down, so a
    // centred box of any size would begin at negative coordinates; both have to be raised to 0.
    show_parent_at(-500, -380);
    ask("text", MessageKind::warning, MessageButtons::ok,
        [](MessageDialog& box) { give(box, Answer::First); });
    EXPECT_EQ(seen.bounds.get_x(), 0);
    EXPECT_EQ(seen.bounds.get_y(), 0);
}

TEST_F(MessageDlgTest, WithoutAParentCentredOnTheMonitor) {
    ask(
        "text", MessageKind::warning, MessageButtons::ok,
        [](MessageDialog& box) { give(box, Answer::First); }, nullptr);
    EXPECT_EQ(seen.owner, nullptr);
    const std::optional<Gdk::Rectangle> screen = qm::monitor_area(Gdk::Display::get_default());
    ASSERT_TRUE(screen);
    // The box has to be narrower than the screen, or the start would be limited and no longer show
    // the centring.
    ASSERT_GT(screen->get_width(), seen.bounds.get_width());
    EXPECT_EQ(seen.bounds.get_x(),
              screen->get_x() + (screen->get_width() - seen.bounds.get_width()) / 2);
    EXPECT_EQ(seen.bounds.get_y(),
              screen->get_y() + (screen->get_height() - seen.bounds.get_height()) / 2);
    // Without a display the function returns an empty optional, so a caller has to test the result
    // before using it.
    EXPECT_FALSE(qm::monitor_area(Glib::RefPtr<Gdk::Display>())) << "no display, no monitor";
}

}  // namespace
