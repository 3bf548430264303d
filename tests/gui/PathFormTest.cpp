/*
 * Drives the favourite-folder editor through its real widgets and checks the stored list, the
 * messages, the button states and the window geometry. The fixture stands in for the user: a
 * picker callback returns nextPick, and a message hook records each box and clicks an answer. A
 * typical test fills the list, hands its clicks to WhileShown, which runs them inside the form's
 * modal loop, and then inspects the form after it has closed. State such as nextPick and answerYes
 * must therefore be set before the click that uses it.
 */
#include "favorites/PathForm.h"
#include "platform/MessageDialog.h"
#include "platform/ScrollBarMetrics.h"
#include "support/GuiEvents.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <optional>
#include <utility>
#include <string>
#include <vector>

using qm::TMessageDialog;
using Folders = std::vector<std::string>;

namespace {

struct Message {
    std::string title;
    std::string text;
    std::string icon;
};

class PathFormTest : public ::testing::Test {
protected:
    // Both callbacks capture the fixture, so they write straight into picks and messages, and they
    // also check that the editor itself is the parent of whatever it opens.
    void SetUp() override {
        ShowOwnerAt(200, 150);
        form.SetFolderPicker([this](Gtk::Window& pickerOwner) {
            ++picks;
            EXPECT_EQ(&pickerOwner, &form);
            return nextPick;
        });
        // The box is recorded before its button is clicked, so its title, text and icon are read
        // while it is still open.
        qm::SetMessageDlgHook([this](TMessageDialog& box) {
            messages.push_back({box.get_title(), box.Text(), box.IconName()});
            EXPECT_EQ(box.get_transient_for(), &form);
            // Only a two-button box with answerYes false gets button 1; everything else gets
            // button 0. A one-button warning is thus dismissed whatever answerYes says, and at()
            // throws if a box has no buttons.
            box.Buttons().at(box.Buttons().size() == 2 && !answerYes ? 1 : 0)->clicked();
        });
    }
    // The hook outlives the test unless it is cleared, and its lambda would then point at a
    // destroyed fixture.
    void TearDown() override { qm::SetMessageDlgHook(nullptr); }

    void ShowOwnerAt(int x, int y) {
        owner.set_default_size(800, 600);
        owner.move(x, y);
        owner.show();
        // ASSERT_TRUE returns from this helper only, so a timeout marks the test as failed but the
        // caller carries on.
        ASSERT_TRUE(qmtest::RunUntil([&] { return owner.get_mapped(); }));
    }

    // Shows the editor modally, runs `actions` while it is up, then closes it by `close`.
    int WhileShown(const std::function<void()>& actions,
                   const std::function<void()>& close = {}) {
        // ShowModal blocks until the form closes, so the work has to be queued first and is run by
        // the modal loop. Capturing by reference is fine because this frame stays alive until
        // ShowModal returns.
        Glib::signal_idle().connect_once([&] {
            EXPECT_TRUE(form.get_mapped());
            actions();
            if (close) {
                close();
            } else {
                // Without a close action the form ends through OK; some way of closing is
                // required, or ShowModal would not return.
                form.btnOK.clicked();
            }
        });
        return form.ShowModal(owner);
    }

    // Names count from 1 while list entries count from 0, so entry 0 holds "/fav/1" and entry 2
    // holds "/fav/3". The rows are appended directly, without the Add button or the picker.
    void Fill(int count) {
        for (int i = 1; i <= count; ++i) form.AppendFolder("/fav/" + std::to_string(i));
    }
    // Builds the expected list in the order given: {1, 3} becomes "/fav/1", "/fav/3", which is
    // what remains of Fill(3) once entry 1 is deleted.
    Folders Numbered(std::initializer_list<int> numbers) {
        Folders folders;
        for (int n : numbers) folders.push_back("/fav/" + std::to_string(n));
        return folders;
    }
    // Takes a zero-based entry and changes the selection without placing GTK's cursor there,
    // unlike set_cursor.
    void Select(int entry) { form.lstPath.get_selection()->select(Gtk::TreePath(std::to_string(entry))); }
    // Returns the zero-based entry, or nullopt when nothing is selected. The first index of the
    // tree path is enough because the list is flat.
    std::optional<int> Selected() {
        auto rows = form.lstPath.get_selection()->get_selected_rows();
        if (rows.empty()) return std::nullopt;
        EXPECT_EQ(rows.size(), 1u);
        return rows.front()[0];
    }
    // Measures the frame in root-window coordinates, including any decoration the window manager
    // adds. It needs a realized window, so call it while the form is shown.
    Gdk::Rectangle FormBounds() {
        Gdk::Rectangle bounds;
        form.get_window()->get_frame_extents(bounds);
        return bounds;
    }

    // Members are destroyed in reverse order, so the form goes before the owner it is transient
    // for.
    Gtk::Window owner;
    qm::TPathForm form;
    // An empty optional plays the part of a cancelled picker.
    std::optional<std::string> nextPick = "/new";
    int picks = 0;
    bool answerYes = true;
    std::vector<Message> messages;
};

// Pins the upper edge of the limit: with 19 entries the addition still succeeds and brings the
// count to exactly 20.
TEST_F(PathFormTest, AddsTheChosenFolderAsTheTwentiethEntryUnselected) {
    Fill(19);
    int result = WhileShown([&] { form.btnAdd.clicked(); });
    EXPECT_EQ(result, Gtk::RESPONSE_OK);
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(form.FolderCount(), 20);
    EXPECT_EQ(form.Folders().back(), "/new");
    EXPECT_EQ(Selected(), std::nullopt);
}

TEST_F(PathFormTest, TwentyEntriesGiveTheLimitMessageAndNoPicker) {
    Fill(20);
    WhileShown([&] { form.btnAdd.clicked(); });
    // The count is checked before the picker opens, so the user is not asked for a folder that
    // would then be refused.
    EXPECT_EQ(picks, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "警告");
    EXPECT_EQ(messages[0].icon, "dialog-warning");
    EXPECT_EQ(messages[0].text, "登録できるフォルダは20個までです。");
    EXPECT_EQ(form.FolderCount(), 20);
}

TEST_F(PathFormTest, AFolderDifferingOnlyInCaseIsRefusedInItsOwnSpelling) {
    form.AppendFolder("/fav/1");
    // The two spellings differ in a non-ASCII letter as well as in ASCII ones, so folding ASCII
    // alone would miss the duplicate.
    form.AppendFolder("/data/\xC3\x84rger");
    nextPick = "/DATA/\xC3\xA4rger";
    WhileShown([&] { form.btnAdd.clicked(); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "警告");
    // The message quotes the path as picked, not the spelling already in the list.
    EXPECT_EQ(messages[0].text, "/DATA/\xC3\xA4rger は\nすでに登録されています。");
    EXPECT_EQ(form.Folders(), (Folders{"/fav/1", "/data/\xC3\x84rger"}));
}

TEST_F(PathFormTest, ACancelledPickerAddsNothingAndSaysNothing) {
    Fill(2);
    nextPick.reset();
    WhileShown([&] { form.btnAdd.clicked(); });
    // One pick shows that the picker really was opened, so the unchanged list comes from the
    // cancel and not from a click that did nothing.
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form.Folders(), Numbered({1, 2}));
}

TEST_F(PathFormTest, DeleteAsksAndRemovesTheSelectedEntryOnYes) {
    Fill(3);
    WhileShown([&] {
        // A click puts GTK's cursor on the row, which it would otherwise move to a neighbour.
        form.lstPath.set_cursor(Gtk::TreePath("1"));
        form.btnDelete.clicked();
    });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "確認");
    EXPECT_EQ(messages[0].icon, "dialog-question");
    EXPECT_EQ(messages[0].text, "/fav/2\nを削除します。よろしいですか？");
    EXPECT_EQ(form.Folders(), Numbered({1, 3}));
    // No neighbouring row takes over the selection, so a second click on Delete would have nothing
    // to act on.
    EXPECT_EQ(Selected(), std::nullopt);
}

TEST_F(PathFormTest, DeleteAnsweredNoKeepsTheEntry) {
    Fill(3);
    // Makes the hook press the second button of the two-button question.
    answerYes = false;
    WhileShown([&] {
        Select(2);
        form.btnDelete.clicked();
    });
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(form.Folders(), Numbered({1, 2, 3}));
    EXPECT_EQ(Selected(), 2);
}

TEST_F(PathFormTest, DeleteWithNothingSelectedAsksNothing) {
    Fill(3);
    WhileShown([&] { form.btnDelete.clicked(); });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form.Folders(), Numbered({1, 2, 3}));
}

enum class Move { Up, Down };

// One move and its expected outcome. The select and selected fields are zero-based entries, while
// order holds the one-based numbers in the folder names. In SecondOfThreeUp, entry 1 is "/fav/2";
// moving it up gives {2, 1, 3} and leaves entry 0 selected.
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

class PathFormMoveTest : public PathFormTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PathFormMoveTest, MovesTheSelectedEntryAndTheButtonsFollowIt) {
    const MoveCase& c = GetParam();
    Fill(c.entries);
    WhileShown([&] {
        // A case with -1 skips this, so the button is clicked with no selection.
        if (c.select >= 0) {
            form.lstPath.set_cursor(Gtk::TreePath(std::to_string(c.select)));
        }
        (c.move == Move::Up ? form.btnUp : form.btnDown).clicked();
    });
    Folders expected;
    for (int n : c.order) expected.push_back("/fav/" + std::to_string(n));
    EXPECT_EQ(form.Folders(), expected);
    // The selection has to travel with the moved folder rather than stay at its old position.
    EXPECT_EQ(Selected(), c.selected < 0 ? std::nullopt : std::optional<int>(c.selected));
    EXPECT_EQ(form.btnUp.get_sensitive(), c.upEnabled);
    EXPECT_EQ(form.btnDown.get_sensitive(), c.downEnabled);
}

// Up is disabled at the first entry and Down at the last, while both are enabled in between or
// with no selection. FirstOfFiveDown ends at entry 1 of 0 to 4, so both are enabled. The final
// lambda turns each name into a test-name suffix, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Moves, PathFormMoveTest,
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

// Button states are recomputed when the selection changes, not when the list grows. On losing its
// selection, entry 2 is judged against the four rows that now exist; it is neither first nor last,
// so both buttons end up enabled.
TEST_F(PathFormTest, ClearingTheSelectionLeavesTheButtonsToTheEntryThatLostIt) {
    Fill(3);
    WhileShown([&] {
        Select(2);
        EXPECT_TRUE(form.btnUp.get_sensitive());
        EXPECT_FALSE(form.btnDown.get_sensitive());
        form.btnAdd.clicked();  // entry 2 is no longer the last
        EXPECT_FALSE(form.btnDown.get_sensitive()) << "only a change of state moves the buttons";
        form.lstPath.get_selection()->unselect_all();
    });
    EXPECT_TRUE(form.btnUp.get_sensitive());
    EXPECT_TRUE(form.btnDown.get_sensitive());
}

TEST_F(PathFormTest, ColumnNarrowsForTheEleventhEntryAndWidensAtTenAgain) {
    int scrollBar = qm::VerticalScrollBarWidth();
    // With a zero-width scroll bar both expected column widths would be equal and the test would
    // prove nothing.
    ASSERT_GT(scrollBar, 0);
    // The rule holds when ten rows fit and an eleventh needs the scroll bar, and never a
    // horizontal one.
    auto scrollBars = [&] {
        // Scroll bar visibility is settled during layout, so pending events must be processed
        // before it is read.
        qmtest::Drain();
        return std::pair(form.lstPathFrame.get_vscrollbar()->get_child_visible(),
                         form.lstPathFrame.get_hscrollbar()->get_child_visible());
    };
    Fill(10);
    WhileShown([&] {
        EXPECT_EQ(form.ColumnWidth(), 445 - 8);
        EXPECT_EQ(scrollBars(), std::pair(false, false));
        // The eleventh entry takes the width from 437 down by one scroll bar; with a bar of 15
        // that would be 422.
        form.btnAdd.clicked();
        EXPECT_EQ(form.ColumnWidth(), 445 - 8 - scrollBar);
        EXPECT_EQ(scrollBars(), std::pair(true, false));
        Select(0);
        // The hook answers yes by default, so this brings the list back to ten entries.
        form.btnDelete.clicked();
        EXPECT_EQ(form.ColumnWidth(), 445 - 8);
        EXPECT_EQ(scrollBars(), std::pair(false, false));
    });
    EXPECT_EQ(form.FolderCount(), 10);
}

// The width follows the entry count only at certain moments. Opening with 11 entries narrows the
// column, and it stays narrow while the list is cleared, refilled with 3 and reordered. Showing
// the same form again applies the rule afresh and gives 437.
TEST_F(PathFormTest, ColumnWidthIsSetOnlyWhenShownAddedOrDeleted) {
    int narrow = 445 - 8 - qm::VerticalScrollBarWidth();
    Fill(11);
    WhileShown([&] {
        EXPECT_EQ(form.ColumnWidth(), narrow);
        form.ClearFolders();
        Fill(3);
        EXPECT_EQ(form.ColumnWidth(), narrow) << "filling the list applies no rule";
        form.lstPath.set_cursor(Gtk::TreePath("1"));
        form.btnUp.clicked();
        EXPECT_EQ(form.ColumnWidth(), narrow) << "nor does a move";
    });
    WhileShown([&] { EXPECT_EQ(form.ColumnWidth(), 445 - 8); });
}

struct CloseCase {
    const char* name;
    // The form is passed in because the case table is built before any fixture exists, so the
    // lambdas cannot refer to its members.
    std::function<void(qm::TPathForm&)> close;
    int result;
};

class PathFormCloseTest : public PathFormTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(PathFormCloseTest, GivesItsResult) {
    Fill(2);
    int result = WhileShown([] {}, [&] { GetParam().close(form); });
    EXPECT_EQ(result, GetParam().result);
    EXPECT_FALSE(form.get_visible());
    EXPECT_EQ(form.Folders(), Numbered({1, 2})) << "the list is the caller's to keep or drop";
}

// Escape and the title bar both report CANCEL, not a separate delete response. Enter depends on
// focus: in the list it confirms, but on the Cancel button it activates that button.
INSTANTIATE_TEST_SUITE_P(
    Closing, PathFormCloseTest,
    ::testing::Values(
        CloseCase{"OKButton", [](qm::TPathForm& f) { f.btnOK.clicked(); }, Gtk::RESPONSE_OK},
        CloseCase{"CancelButton", [](qm::TPathForm& f) { f.btnCancel.clicked(); }, Gtk::RESPONSE_CANCEL},
        CloseCase{"Escape", [](qm::TPathForm& f) { qmtest::SendKey(f, GDK_KEY_Escape); }, Gtk::RESPONSE_CANCEL},
        CloseCase{"TitleBarClose", [](qm::TPathForm& f) { qmtest::SendClose(f); }, Gtk::RESPONSE_CANCEL},
        CloseCase{"EnterInTheList",
                  [](qm::TPathForm& f) {
                      f.lstPath.grab_focus();
                      qmtest::SendKey(f, GDK_KEY_Return);
                  },
                  Gtk::RESPONSE_OK},
        CloseCase{"EnterOnCancel",
                  [](qm::TPathForm& f) {
                      f.btnCancel.grab_focus();
                      qmtest::SendKey(f, GDK_KEY_Return);
                  },
                  Gtk::RESPONSE_CANCEL}),
    [](const ::testing::TestParamInfo<CloseCase>& p) { return p.param.name; });

TEST_F(PathFormTest, FirstCentredOnTheOwnerThenWhereItWasLastClosed) {
    WhileShown([&] {
        Gdk::Rectangle b = FormBounds();
        // Integer division rounds the margin down. A frame 467 wide and 231 high would land at 200
        // + 166 = 366 and 150 + 184 = 334.
        EXPECT_EQ(b.get_x(), 200 + (800 - b.get_width()) / 2);
        EXPECT_EQ(b.get_y(), 150 + (600 - b.get_height()) / 2);
        form.move(40, 50);
        // The window manager handles a move asynchronously, so the form must not close until the
        // new position has been reported.
        EXPECT_TRUE(qmtest::RunUntil([&] {
            int x = 0, y = 0;
            form.get_position(x, y);
            return x == 40 && y == 50;
        }));
    });
    // Moving the owner separates the two rules: centring again would follow it, whereas the
    // remembered position stays at 40, 50.
    owner.move(300, 300);
    WhileShown([&] {
        EXPECT_EQ(FormBounds().get_x(), 40);
        EXPECT_EQ(FormBounds().get_y(), 50);
    });
}

TEST_F(PathFormTest, CentringNeverPlacesItAboveOrLeftOfTheScreen) {
    // SetUp has already mapped the owner. Hiding it first makes the wait in ShowOwnerAt depend on
    // a new mapping instead of passing at once.
    owner.hide();
    ShowOwnerAt(-600, -500);
    WhileShown([&] {
        // For a frame 467 by 231 plain centring would give -600 + 166 = -434 and -500 + 184 =
        // -316, so both coordinates are raised to 0.
        EXPECT_EQ(FormBounds().get_x(), 0);
        EXPECT_EQ(FormBounds().get_y(), 0);
    });
}

TEST_F(PathFormTest, ControlsKeepTheirDesignedBoundsAndTabOrder) {
    WhileShown([&] {
        EXPECT_EQ(form.get_title(), "お気に入りフォルダの編集");
        EXPECT_FALSE(form.get_resizable());
        EXPECT_TRUE(form.get_modal());
        EXPECT_EQ(form.get_transient_for(), &owner);
        int width = 0, height = 0;
        form.get_size(width, height);
        EXPECT_EQ(width, 467);
        EXPECT_EQ(height, 231);

        struct Expected {
            Gtk::Widget* widget;
            int x, y, width, height;  // in the client area
        };
        for (const Expected& e : std::vector<Expected>{
                 {&form.pnlMain, 4, 4, 461, 197},
                 {&form.imgPath, 12, 8, 16, 16},
                 {&form.lstPathFrame, 12, 26, 445, 143},
                 {&form.btnAdd, 109, 172, 59, 21},
                 {&form.btnDelete, 173, 172, 59, 21},
                 {&form.btnUp, 237, 172, 59, 21},
                 {&form.btnDown, 301, 172, 59, 21},
                 {&form.btnOK, 308, 208, 75, 21},
                 {&form.btnCancel, 388, 208, 75, 21}}) {
            int x = 0, y = 0;
            // Allocations are relative to GDK windows, so each widget's origin is translated into
            // the client area, the space the expected bounds are given in.
            e.widget->translate_coordinates(form.clientArea, 0, 0, x, y);
            Gdk::Rectangle got(x, y, e.widget->get_allocated_width(), e.widget->get_allocated_height());
            EXPECT_EQ(got, Gdk::Rectangle(e.x, e.y, e.width, e.height)) << e.widget->get_name();
        }
        EXPECT_EQ(form.lblPath.get_text(), "お気に入りフォルダ：");
        EXPECT_EQ(form.btnAdd.get_label(), "追加");
        EXPECT_EQ(form.btnDelete.get_label(), "削除");
        EXPECT_EQ(form.btnUp.get_label(), "上へ");
        EXPECT_EQ(form.btnDown.get_label(), "下へ");
        EXPECT_EQ(form.btnOK.get_label(), "OK");
        EXPECT_EQ(form.btnCancel.get_label(), "キャンセル");
        EXPECT_FALSE(form.lstPath.get_headers_visible());
        EXPECT_EQ(form.lstPath.get_selection()->get_mode(), Gtk::SELECTION_SINGLE);

        form.lstPath.grab_focus();
        std::vector<Gtk::Widget*> order;
        // Seven presses cover the whole ring: six buttons, then back to the list where the focus
        // started. An extra focusable control would shift the order and fail the comparison.
        for (int i = 0; i < 7; ++i) {
            qmtest::SendKey(form, GDK_KEY_Tab);
            order.push_back(form.get_focus());
        }
        EXPECT_EQ(order, (std::vector<Gtk::Widget*>{&form.btnAdd, &form.btnDelete, &form.btnUp,
                                                    &form.btnDown, &form.btnOK, &form.btnCancel,
                                                    &form.lstPath}));
    });
}

TEST_F(PathFormTest, AnErrorInAHandlerReachesTheApplicationsErrorHook) {
    std::string reported;
    // Exceptions cannot pass through GTK's C frames, so glibmm catches them at the callback and
    // calls the registered handlers. Inside a handler, a bare throw re-raises the current
    // exception so that its type and text can be examined.
    sigc::connection hook = Glib::add_exception_handler([&] {
        try {
            throw;
        } catch (const std::exception& e) {
            reported = e.what();
        }
    });
    form.SetFolderPicker([](Gtk::Window&) -> std::optional<std::string> {
        throw std::runtime_error("picker failed");
    });
    Fill(2);
    WhileShown([&] { form.btnAdd.clicked(); });
    // The handler writes to a local string, so it has to be disconnected before this test returns.
    hook.disconnect();
    EXPECT_EQ(reported, "picker failed");
    EXPECT_EQ(form.Folders(), Numbered({1, 2}));
}

TEST_F(PathFormTest, PathsAreKeptExactlyAsChosen) {
    // The entries cover ampersands that could be taken for mnemonics, a byte sequence that is not
    // valid UTF-8, and spaces around a slash.
    Folders odd{"/R&D/a&&b", "/caf\xE9", "/\xE8\xA1\xA8 / x"};
    for (const auto& f : odd) form.AppendFolder(f);
    nextPick = "/CAF\xE9";  // not UTF-8: compared byte for byte, so no duplicate
    WhileShown([&] { form.btnAdd.clicked(); });
    odd.push_back("/CAF\xE9");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form.Folders(), odd);
}

}  // namespace
