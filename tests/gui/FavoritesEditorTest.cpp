#include "base/GHandles.h"
#include "favorites/FavoritesEditor.h"
#include "favorites/ScrollBarMetrics.h"
#include "support/GuiEvents.h"
#include "support/MainLoop.h"
#include "support/ModalAnswers.h"
#include "widgets/MessageDialog.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using qm::MessageDialog;
using Folders = std::vector<std::string>;

namespace {

// Copies of what a box showed, because tests look at them after the box has been answered.
struct Message {
    std::string title;
    std::string text;
    std::string icon;
};

class FavoritesEditorTest : public ::testing::Test {
protected:
    // The owner has to be on the screen before the editor is shown, as the editor takes its first
    // position from it. The picker and the answering hook read `nextPick` and `answerYes` at the
    // moment of the click, so a test can set them after this has run.
    void SetUp() override {
        show_owner_at(200, 150);
        editor.set_folder_picker([this](Gtk::Window& pickerOwner) {
            ++picks;
            EXPECT_EQ(&pickerOwner, &editor);
            return nextPick;
        });
        qmtest::answer_modal_windows([this](MessageDialog& box) {
            messages.push_back({box.get_title(), box.text(), box.icon_name()});
            EXPECT_EQ(box.get_transient_for(), &editor);
            // Clicks the second button only when the box has two and the test wants No; otherwise
            // the first. A warning with a single button is therefore closed the same way whatever
            // `answerYes` says.
            box.buttons().at(box.buttons().size() == 2 && !answerYes ? 1 : 0)->clicked();
        });
    }
    // The hook holds `this`, so it must be gone before the fixture is destroyed.
    void TearDown() override { qmtest::stop_answering_modal_windows(); }

    // The size is fixed because the centring tests calculate with 800 by 600. The wait matters
    // too: mapping happens later in the main loop, not within show().
    void show_owner_at(int x, int y) {
        owner.set_default_size(800, 600);
        owner.move(x, y);
        owner.show();
        ASSERT_TRUE(qmtest::run_until([&] { return owner.get_mapped(); }));
    }

    // Shows the editor modally, runs `actions` while it is up, then closes it by `close`.
    int while_shown(const std::function<void()>& actions, const std::function<void()>& close = {}) {
        // Queued before run_modal(), which does not return until the editor is closed; the idle
        // callback then runs inside its loop. Capturing by reference works because this function
        // is still blocked there when the callback runs.
        Glib::signal_idle().connect_once([&] {
            EXPECT_TRUE(editor.get_mapped());
            actions();
            if (close) {
                close();
            } else {
                // Without a `close` of its own a test ends with OK, so its result is RESPONSE_OK.
                editor.ok_button.clicked();
            }
        });
        return qm::run_modal(editor, &owner);
    }

    // Names count from 1, while select(), tree paths and selected() count from 0: entry 1 is
    // "/fav/2".
    void fill(int count) {
        for (int i = 1; i <= count; ++i) editor.append_folder("/fav/" + std::to_string(i));
    }
    Folders numbered(std::initializer_list<int> numbers) {
        Folders folders;
        for (int n : numbers) folders.push_back("/fav/" + std::to_string(n));
        return folders;
    }
    void select(int entry) {
        editor.folder_list.get_selection()->select(Gtk::TreePath(std::to_string(entry)));
    }
    // The index of the selected row, or nullopt when there is none. The list is flat, so the first
    // number of the path is the whole index.
    std::optional<int> selected() {
        auto rows = editor.folder_list.get_selection()->get_selected_rows();
        if (rows.empty()) return std::nullopt;
        EXPECT_EQ(rows.size(), 1u);
        return rows.front()[0];
    }
    // Bounds in screen coordinates including the window manager's frame. It needs the editor's GDK
    // window, so call it only while the editor is shown.
    Gdk::Rectangle form_bounds() {
        Gdk::Rectangle bounds;
        editor.get_window()->get_frame_extents(bounds);
        return bounds;
    }

    // Declared before the editor, so it is destroyed after it and outlives the window that is
    // transient for it.
    Gtk::Window owner;
    qm::FavoritesEditor editor;
    // What the picker returns next; empty means the person cancelled.
    std::optional<std::string> nextPick = "/new";
    int picks = 0;
    bool answerYes = true;
    std::vector<Message> messages;
};

// Twenty is allowed: with 19 entries one more is taken without a message. The new row is not
// selected for the person.
TEST_F(FavoritesEditorTest, AddsTheChosenFolderAsTheTwentiethEntryUnselected) {
    fill(19);
    int result = while_shown([&] { editor.add_button.clicked(); });
    EXPECT_EQ(result, Gtk::RESPONSE_OK);
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(editor.folder_count(), 20);
    EXPECT_EQ(editor.folders().back(), "/new");
    EXPECT_EQ(selected(), std::nullopt);
}

TEST_F(FavoritesEditorTest, TwentyEntriesGiveTheLimitMessageAndNoPicker) {
    fill(20);
    while_shown([&] { editor.add_button.clicked(); });
    // The limit is checked before the picker opens, so nobody chooses a folder in vain.
    EXPECT_EQ(picks, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "警告");
    EXPECT_EQ(messages[0].icon, "dialog-warning");
    EXPECT_EQ(messages[0].text, "登録できるフォルダは20個までです。");
    EXPECT_EQ(editor.folder_count(), 20);
}

TEST_F(FavoritesEditorTest, AFolderDifferingOnlyInCaseIsRefusedInItsOwnSpelling) {
    editor.append_folder("/fav/1");
    editor.append_folder("/data/\xC3\x84rger");
    // The two names differ in ASCII letters and in Ä against ä, so the comparison has to fold case
    // beyond ASCII. The message quotes the spelling just picked, while the list keeps the one it
    // had.
    nextPick = "/DATA/\xC3\xA4rger";
    while_shown([&] { editor.add_button.clicked(); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "警告");
    EXPECT_EQ(messages[0].text, "/DATA/\xC3\xA4rger は\nすでに登録されています。");
    EXPECT_EQ(editor.folders(), (Folders{"/fav/1", "/data/\xC3\x84rger"}));
}

TEST_F(FavoritesEditorTest, ACancelledPickerAddsNothingAndSaysNothing) {
    fill(2);
    nextPick.reset();
    while_shown([&] { editor.add_button.clicked(); });
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(editor.folders(), numbered({1, 2}));
}

TEST_F(FavoritesEditorTest, DeleteAsksAndRemovesTheSelectedEntryOnYes) {
    fill(3);
    while_shown([&] {
        // A click puts GTK's cursor on the row, which it would otherwise move to a neighbour.
        editor.folder_list.set_cursor(Gtk::TreePath("1"));
        editor.delete_button.clicked();
    });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "確認");
    EXPECT_EQ(messages[0].icon, "dialog-question");
    EXPECT_EQ(messages[0].text, "/fav/2\nを削除します。よろしいですか？");
    EXPECT_EQ(editor.folders(), numbered({1, 3}));
    // The neighbour that moves into the gap must not become selected, or a second click on delete
    // would offer an entry nobody chose.
    EXPECT_EQ(selected(), std::nullopt);
}

TEST_F(FavoritesEditorTest, DeleteAnsweredNoKeepsTheEntry) {
    fill(3);
    answerYes = false;
    while_shown([&] {
        select(2);
        editor.delete_button.clicked();
    });
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(editor.folders(), numbered({1, 2, 3}));
    // The question was asked, but No leaves both the entry and its selection as they were.
    EXPECT_EQ(selected(), 2);
}

TEST_F(FavoritesEditorTest, DeleteWithNothingSelectedAsksNothing) {
    fill(3);
    while_shown([&] { editor.delete_button.clicked(); });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(editor.folders(), numbered({1, 2, 3}));
}

enum class Move { Up, Down };

// One move and what it leaves behind. `order` holds the numbers in the names, from 1, while
// `select` and `selected` are indexes from 0. In SecondOfThreeUp index 1 is "/fav/2"; moving it up
// gives 2, 1, 3 with index 0 selected, so up is disabled and down enabled.
struct MoveCase {
    const char* name;
    int entries;
    int select;  // -1: nothing selected
    Move move;
    std::vector<int> order;
    int selected;  // -1: nothing
    bool upEnabled;
    bool downEnabled;
};

class FavoritesEditorMoveTest : public FavoritesEditorTest,
                                public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FavoritesEditorMoveTest, MovesTheSelectedEntryAndTheButtonsFollowIt) {
    const MoveCase& c = GetParam();
    fill(c.entries);
    while_shown([&] {
        // A negative index leaves the list unselected, and the click must then change nothing.
        if (c.select >= 0) {
            editor.folder_list.set_cursor(Gtk::TreePath(std::to_string(c.select)));
        }
        (c.move == Move::Up ? editor.up_button : editor.down_button).clicked();
    });
    Folders expected;
    for (int n : c.order) expected.push_back("/fav/" + std::to_string(n));
    EXPECT_EQ(editor.folders(), expected);
    EXPECT_EQ(selected(), c.selected < 0 ? std::nullopt : std::optional<int>(c.selected));
    // The sensitivity is read after closing; it stays as the last change of selection left it.
    EXPECT_EQ(editor.up_button.get_sensitive(), c.upEnabled);
    EXPECT_EQ(editor.down_button.get_sensitive(), c.downEnabled);
}

// The cases cover both ends and the middle. An entry that reaches an end loses the button for that
// direction, one that stops short of it keeps both, and with no selection both stay enabled.
INSTANTIATE_TEST_SUITE_P(
    Moves, FavoritesEditorMoveTest,
    ::testing::Values(
        MoveCase{"SecondOfThreeUp", 3, 1, Move::Up, {2, 1, 3}, 0, false, true},
        MoveCase{"SecondOfThreeDown", 3, 1, Move::Down, {1, 3, 2}, 2, true, false},
        MoveCase{"FirstOfFiveDown", 5, 0, Move::Down, {2, 1, 3, 4, 5}, 1, true, true},
        MoveCase{"LastOfFiveUp", 5, 4, Move::Up, {1, 2, 3, 5, 4}, 3, true, true},
        MoveCase{"FirstUpDoesNothing", 3, 0, Move::Up, {1, 2, 3}, 0, false, true},
        MoveCase{"LastDownDoesNothing", 3, 2, Move::Down, {1, 2, 3}, 2, true, false},
        MoveCase{"UpWithoutSelection", 3, -1, Move::Up, {1, 2, 3}, -1, true, true},
        MoveCase{"DownWithoutSelection", 3, -1, Move::Down, {1, 2, 3}, -1, true, true}),
    [](const ::testing::TestParamInfo<MoveCase>& p) { return p.param.name; });

// Entry 2 is the last of three, so down is disabled. Adding a fourth makes it the last but one,
// yet down stays disabled until the selection changes. Clearing the selection then sets the
// buttons by the entry that lost it: index 2 of four is neither first nor last, so both are
// enabled.
TEST_F(FavoritesEditorTest, ClearingTheSelectionLeavesTheButtonsToTheEntryThatLostIt) {
    fill(3);
    while_shown([&] {
        select(2);
        EXPECT_TRUE(editor.up_button.get_sensitive());
        EXPECT_FALSE(editor.down_button.get_sensitive());
        editor.add_button.clicked();  // entry 2 is no longer the last
        EXPECT_FALSE(editor.down_button.get_sensitive())
            << "only a change of state moves the buttons";
        editor.folder_list.get_selection()->unselect_all();
    });
    EXPECT_TRUE(editor.up_button.get_sensitive());
    EXPECT_TRUE(editor.down_button.get_sensitive());
}

TEST_F(FavoritesEditorTest, ColumnNarrowsForTheEleventhEntryAndWidensAtTenAgain) {
    int scrollBar = qm::vertical_scroll_bar_width();
    // With a width of zero the narrow and the wide column would be equal and the checks below
    // would prove nothing.
    ASSERT_GT(scrollBar, 0);
    // The rule holds when ten rows fit and an eleventh needs the scroll bar, and never a
    // horizontal one.
    auto shown = [&] {
        return std::pair(editor.folder_list_frame.get_vscrollbar()->get_child_visible(),
                         editor.folder_list_frame.get_hscrollbar()->get_child_visible());
    };
    // The scroll bars follow the next layout: what they show once it has what is expected.
    auto scrollBars = [&](std::pair<bool, bool> expected) {
        // The result of the wait is left aside on purpose: on a timeout the caller compares the
        // state actually reached, and the failure prints it.
        qmtest::run_until([&] { return shown() == expected; });
        return shown();
    };
    fill(10);
    while_shown([&] {
        // Ten entries get the full 437 pixels. The eleventh takes the scroll bar's width off that,
        // and deleting one gives it back.
        EXPECT_EQ(editor.column_width(), 445 - 8);
        EXPECT_EQ(scrollBars({false, false}), std::pair(false, false));
        editor.add_button.clicked();
        EXPECT_EQ(editor.column_width(), 445 - 8 - scrollBar);
        EXPECT_EQ(scrollBars({true, false}), std::pair(true, false));
        select(0);
        editor.delete_button.clicked();
        EXPECT_EQ(editor.column_width(), 445 - 8);
        EXPECT_EQ(scrollBars({false, false}), std::pair(false, false));
    });
    EXPECT_EQ(editor.folder_count(), 10);
}

// Pins down when the width is worked out: on showing, adding and deleting, not on filling or
// moving. Eleven entries give the narrow column, and it stays narrow though the list is refilled
// with three while the editor is up.
TEST_F(FavoritesEditorTest, ColumnWidthIsSetOnlyWhenShownAddedOrDeleted) {
    int narrow = 445 - 8 - qm::vertical_scroll_bar_width();
    fill(11);
    while_shown([&] {
        EXPECT_EQ(editor.column_width(), narrow);
        editor.clear_folders();
        fill(3);
        EXPECT_EQ(editor.column_width(), narrow) << "filling the list applies no rule";
        editor.folder_list.set_cursor(Gtk::TreePath("1"));
        editor.up_button.clicked();
        EXPECT_EQ(editor.column_width(), narrow) << "nor does a move";
    });
    // The three entries are still in the list, and showing the editor again applies the rule to
    // them.
    while_shown([&] { EXPECT_EQ(editor.column_width(), 445 - 8); });
}

// A way to close the editor and the response it must give. The cases are built outside any
// fixture, so `close` is handed the editor instead of capturing it.
struct CloseCase {
    const char* name;
    std::function<void(qm::FavoritesEditor&)> close;
    int result;
};

class FavoritesEditorCloseTest : public FavoritesEditorTest,
                                 public ::testing::WithParamInterface<CloseCase> {};

TEST_P(FavoritesEditorCloseTest, GivesItsResult) {
    fill(2);
    // No actions are run, and the case's own way of closing replaces the default click on OK.
    int result = while_shown([] {}, [&] { GetParam().close(editor); });
    EXPECT_EQ(result, GetParam().result);
    EXPECT_FALSE(editor.get_visible());
    EXPECT_EQ(editor.folders(), numbered({1, 2})) << "the list is the caller's to keep or drop";
}

INSTANTIATE_TEST_SUITE_P(
    Closing, FavoritesEditorCloseTest,
    ::testing::Values(
        CloseCase{"OKButton", [](qm::FavoritesEditor& f) { f.ok_button.clicked(); },
                  Gtk::RESPONSE_OK},
        CloseCase{"CancelButton", [](qm::FavoritesEditor& f) { f.cancel_button.clicked(); },
                  Gtk::RESPONSE_CANCEL},
        CloseCase{"Escape", [](qm::FavoritesEditor& f) { qmtest::send_key(f, GDK_KEY_Escape); },
                  Gtk::RESPONSE_CANCEL},
        CloseCase{"TitleBarClose", [](qm::FavoritesEditor& f) { qmtest::send_close(f); },
                  Gtk::RESPONSE_CANCEL},
        CloseCase{"EnterInTheList",
                  [](qm::FavoritesEditor& f) {
                      // Focus decides what Enter does: from the list it means OK, while on the
                      // cancel button, in the next case, it presses that button.
                      f.folder_list.grab_focus();
                      qmtest::send_key(f, GDK_KEY_Return);
                  },
                  Gtk::RESPONSE_OK},
        CloseCase{"EnterOnCancel",
                  [](qm::FavoritesEditor& f) {
                      f.cancel_button.grab_focus();
                      qmtest::send_key(f, GDK_KEY_Return);
                  },
                  Gtk::RESPONSE_CANCEL}),
    [](const ::testing::TestParamInfo<CloseCase>& p) { return p.param.name; });

// The first showing centres the editor on its owner. If the frame added nothing to 467 by 231, x
// would be 200 + 333 / 2 = 366 and y would be 150 + 369 / 2 = 334, both halves rounded down. Later
// showings use the position at the last close instead.
TEST_F(FavoritesEditorTest, FirstCentredOnTheOwnerThenWhereItWasLastClosed) {
    while_shown([&] {
        Gdk::Rectangle b = form_bounds();
        EXPECT_EQ(b.get_x(), 200 + (800 - b.get_width()) / 2);
        EXPECT_EQ(b.get_y(), 150 + (600 - b.get_height()) / 2);
        editor.move(40, 50);
        // A move is carried out by the window system some time later. Closing before it has
        // arrived could leave the old position to be remembered.
        EXPECT_TRUE(qmtest::run_until([&] {
            int x = 0, y = 0;
            editor.get_position(x, y);
            return x == 40 && y == 50;
        }));
    });
    // The owner moves as well, so centring again would give a different place from 40, 50 and be
    // noticed.
    owner.move(300, 300);
    while_shown([&] {
        EXPECT_EQ(form_bounds().get_x(), 40);
        EXPECT_EQ(form_bounds().get_y(), 50);
    });
}

// Centring on an owner this far out gives negative numbers: without a frame x would be -600 + 166
// = -434 and y would be -500 + 184 = -316. Both have to end up at 0.
TEST_F(FavoritesEditorTest, CentringNeverPlacesItAboveOrLeftOfTheScreen) {
    // Hidden first, so that show_owner_at() maps it anew at the other place.
    owner.hide();
    show_owner_at(-600, -500);
    while_shown([&] {
        EXPECT_EQ(form_bounds().get_x(), 0);
        EXPECT_EQ(form_bounds().get_y(), 0);
    });
}

TEST_F(FavoritesEditorTest, ControlsKeepTheirDesignedBoundsAndTabOrder) {
    while_shown([&] {
        EXPECT_EQ(editor.get_title(), "お気に入りフォルダの編集");
        EXPECT_FALSE(editor.get_resizable());
        EXPECT_TRUE(editor.get_modal());
        EXPECT_EQ(editor.get_transient_for(), &owner);
        int width = 0, height = 0;
        editor.get_size(width, height);
        EXPECT_EQ(width, 467);
        EXPECT_EQ(height, 231);

        // Expected place and size of one control. The four list buttons start 64 pixels apart, 59
        // wide with gaps of 5, so changing one width means moving those after it.
        struct Expected {
            Gtk::Widget* widget;
            int x, y, width, height;  // in the client area
        };
        for (const Expected& e :
             std::vector<Expected>{{&editor.main_panel, 4, 4, 461, 197},
                                   {&editor.folders_picture, 12, 8, 16, 16},
                                   {&editor.folder_list_frame, 12, 26, 445, 143},
                                   {&editor.add_button, 109, 172, 59, 21},
                                   {&editor.delete_button, 173, 172, 59, 21},
                                   {&editor.up_button, 237, 172, 59, 21},
                                   {&editor.down_button, 301, 172, 59, 21},
                                   {&editor.ok_button, 308, 208, 75, 21},
                                   {&editor.cancel_button, 388, 208, 75, 21}}) {
            int x = 0, y = 0;
            // Translating the control's own origin makes the result independent of how deeply the
            // control is nested.
            e.widget->translate_coordinates(editor.client_area, 0, 0, x, y);
            Gdk::Rectangle got(x, y, e.widget->get_allocated_width(),
                               e.widget->get_allocated_height());
            EXPECT_EQ(got, Gdk::Rectangle(e.x, e.y, e.width, e.height)) << e.widget->get_name();
        }
        EXPECT_EQ(editor.folders_label.get_text(), "お気に入りフォルダ：");
        EXPECT_EQ(editor.add_button.get_label(), "追加");
        EXPECT_EQ(editor.delete_button.get_label(), "削除");
        EXPECT_EQ(editor.up_button.get_label(), "上へ");
        EXPECT_EQ(editor.down_button.get_label(), "下へ");
        EXPECT_EQ(editor.ok_button.get_label(), "OK");
        EXPECT_EQ(editor.cancel_button.get_label(), "キャンセル");
        EXPECT_FALSE(editor.folder_list.get_headers_visible());
        EXPECT_EQ(editor.folder_list.get_selection()->get_mode(), Gtk::SELECTION_SINGLE);

        // Keyboard focus is tested from here on, so the editor has to be the active window first.
        ASSERT_TRUE(qmtest::make_active(editor));
        editor.folder_list.grab_focus();
        std::vector<Gtk::Widget*> order;
        // Seven presses starting from the list pass the six buttons and come back to it, which
        // shows that the order is a closed ring with no other stop in it.
        for (int i = 0; i < 7; ++i) {
            qmtest::send_key(editor, GDK_KEY_Tab);
            order.push_back(editor.get_focus());
        }
        EXPECT_EQ(order, (std::vector<Gtk::Widget*>{&editor.add_button, &editor.delete_button,
                                                    &editor.up_button, &editor.down_button,
                                                    &editor.ok_button, &editor.cancel_button,
                                                    &editor.folder_list}));
    });
}

TEST_F(FavoritesEditorTest, AnErrorInAHandlerReachesTheApplicationsErrorHook) {
    std::string reported;
    // glibmm calls the handler while the exception is being handled, so the bare `throw` raises it
    // again and its type can be caught. The connection is declared after `reported`, which the
    // handler writes to, and so is destroyed before it.
    qm::ScopedConnection hook = Glib::add_exception_handler([&] {
        try {
            throw;
        } catch (const std::exception& e) {
            reported = e.what();
        }
    });
    // Replaces the fixture's picker, so `picks` does not count this call.
    editor.set_folder_picker([](Gtk::Window&) -> std::optional<std::string> {
        throw std::runtime_error("picker failed");
    });
    fill(2);
    // The exception is stopped at the signal's boundary, so clicked() returns normally and
    // while_shown() goes on to close the editor.
    while_shown([&] { editor.add_button.clicked(); });
    hook.reset();
    EXPECT_EQ(reported, "picker failed");
    EXPECT_EQ(editor.folders(), numbered({1, 2}));
}

TEST_F(FavoritesEditorTest, PathsAreKeptExactlyAsChosen) {
    // Ampersands, a byte that is not valid UTF-8, and spaces around a slash: each must come back
    // byte for byte, with nothing escaped, converted or trimmed.
    Folders odd{"/R&D/a&&b", "/caf\xE9", "/\xE8\xA1\xA8 / x"};
    for (const auto& f : odd) editor.append_folder(f);
    nextPick = "/CAF\xE9";  // not UTF-8: compared byte for byte, so no duplicate
    while_shown([&] { editor.add_button.clicked(); });
    odd.push_back("/CAF\xE9");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(editor.folders(), odd);
}

}  // namespace
