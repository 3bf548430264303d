#include "platform/MessageDialog.h"
#include "support/GuiEvents.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <string>
#include <vector>

using qm::MsgButtons;
using qm::MsgKind;
using qm::MsgResult;
using qm::TMessageDialog;

namespace {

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
    void SetUp() override { ShowParentAt(100, 80); }
    void TearDown() override { qm::SetMessageDlgHook(nullptr); }

    void ShowParentAt(int x, int y) {
        parent.set_default_size(600, 400);
        parent.move(x, y);
        parent.show();
        ASSERT_TRUE(qmtest::RunUntil([&] { return parent.get_mapped(); }));
    }

    // Shows a box; the hook records what it shows and then `answer`s it.
    MsgResult Ask(std::string_view text, MsgKind kind, MsgButtons buttons,
                  std::function<void(TMessageDialog&)> answer) {
        qm::SetMessageDlgHook([&](TMessageDialog& box) {
            ASSERT_TRUE(box.get_mapped());
            seen.title = box.get_title();
            seen.text = box.Text();
            seen.icon = box.IconName();
            for (Gtk::Button* b : box.Buttons()) seen.buttons.push_back(b->get_label());
            seen.modal = box.get_modal();
            seen.owner = box.get_transient_for();
            box.get_window()->get_frame_extents(seen.bounds);
            answer(box);
        });
        return qm::MessageDlg(&parent, text, kind, buttons);
    }

    Gtk::Window parent;
    Seen seen;
};

enum class Answer { First, Second, Escape, Close, AltY, AltN };

void Give(TMessageDialog& box, Answer answer) {
    switch (answer) {
        case Answer::First: box.Buttons().at(0)->clicked(); break;
        case Answer::Second: box.Buttons().at(1)->clicked(); break;
        case Answer::Escape: qmtest::SendKey(box, GDK_KEY_Escape); break;
        case Answer::Close: qmtest::SendClose(box); break;
        case Answer::AltY: qmtest::SendKey(box, GDK_KEY_y, GDK_MOD1_MASK); break;
        case Answer::AltN: qmtest::SendKey(box, GDK_KEY_n, GDK_MOD1_MASK); break;
    }
}

struct KindCase {
    const char* name;
    MsgKind kind;
    MsgButtons buttons;
    Answer answer;
    const char* title;
    const char* icon;
    std::vector<std::string> labels;
    MsgResult result;
};

class MessageDlgKindTest : public MessageDlgTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(MessageDlgKindTest, ShowsTitleSymbolAndButtonsOfItsKind) {
    const KindCase& c = GetParam();
    MsgResult result = Ask("text", c.kind, c.buttons, [&](TMessageDialog& box) { Give(box, c.answer); });
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.buttons, c.labels);
    EXPECT_EQ(result, c.result);
}

const std::vector<std::string> kOk{"OK"};
const std::vector<std::string> kYesNo{"はい(_Y)", "いいえ(_N)"};

INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageDlgKindTest,
    ::testing::Values(
        KindCase{"WarningOK", MsgKind::Warning, MsgButtons::OK, Answer::First, "警告", "dialog-warning", kOk, MsgResult::OK},
        KindCase{"ErrorOK", MsgKind::Error, MsgButtons::OK, Answer::First, "エラー", "dialog-error", kOk, MsgResult::OK},
        KindCase{"ErrorEscape", MsgKind::Error, MsgButtons::OK, Answer::Escape, "エラー", "dialog-error", kOk, MsgResult::OK},
        KindCase{"ConfirmYes", MsgKind::Confirmation, MsgButtons::YesNo, Answer::First, "確認", "dialog-question", kYesNo, MsgResult::Yes},
        KindCase{"ConfirmNo", MsgKind::Confirmation, MsgButtons::YesNo, Answer::Second, "確認", "dialog-question", kYesNo, MsgResult::No},
        KindCase{"ConfirmAccessKeyY", MsgKind::Confirmation, MsgButtons::YesNo, Answer::AltY, "確認", "dialog-question", kYesNo, MsgResult::Yes},
        KindCase{"ConfirmAccessKeyN", MsgKind::Confirmation, MsgButtons::YesNo, Answer::AltN, "確認", "dialog-question", kYesNo, MsgResult::No},
        KindCase{"ConfirmEscape", MsgKind::Confirmation, MsgButtons::YesNo, Answer::Escape, "確認", "dialog-question", kYesNo, MsgResult::No},
        KindCase{"ConfirmClosed", MsgKind::Confirmation, MsgButtons::YesNo, Answer::Close, "確認", "dialog-question", kYesNo, MsgResult::No}),
    [](const ::testing::TestParamInfo<KindCase>& p) { return p.param.name; });

TEST_F(MessageDlgTest, ALoneCarriageReturnBreaksTheLine) {
    Ask("/data/Ärger は\rすでに登録されています。\r\nend", MsgKind::Warning, MsgButtons::OK,
        [](TMessageDialog& box) { Give(box, Answer::First); });
    EXPECT_EQ(seen.text, "/data/Ärger は\nすでに登録されています。\nend");
}

TEST_F(MessageDlgTest, TextInAnotherCharsetIsShownNotDropped) {
    Ask("/caf\xE9\rを削除します。", MsgKind::Confirmation, MsgButtons::YesNo,
        [](TMessageDialog& box) { Give(box, Answer::Second); });
    EXPECT_EQ(seen.text, "/caf\xEF\xBF\xBD\nを削除します。");
}

TEST_F(MessageDlgTest, ModalAndCentredOnItsParent) {
    Ask("text", MsgKind::Warning, MsgButtons::OK, [](TMessageDialog& box) { Give(box, Answer::First); });
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.owner, &parent);
    EXPECT_EQ(seen.bounds.get_x(), 100 + (600 - seen.bounds.get_width()) / 2);
    EXPECT_EQ(seen.bounds.get_y(), 80 + (400 - seen.bounds.get_height()) / 2);
}

TEST_F(MessageDlgTest, NeverPlacedAboveOrLeftOfTheScreen) {
    parent.hide();
    ShowParentAt(-500, -380);
    Ask("text", MsgKind::Warning, MsgButtons::OK, [](TMessageDialog& box) { Give(box, Answer::First); });
    EXPECT_EQ(seen.bounds.get_x(), 0);
    EXPECT_EQ(seen.bounds.get_y(), 0);
}

}  // namespace
