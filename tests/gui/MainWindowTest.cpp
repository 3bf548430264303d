/*
 * Checks a main window on the fake browser: its menu texts and first states, the layout of its
 * bars and panes, where errors are shown, and the placing and closing of the about box. Tests that
 * need only texts and states use make(), which builds the window unshown; those that measure
 * allocations or send keys use show(), which waits for the first drawing. After a change of layout
 * they wait again, since GTK allocates sizes later and not within the call. Tests with modal
 * dialogs install an answering callback beforehand, because a modal call returns only once its
 * dialog is answered.
 */
#include "MainWindowFixture.h"

#include "mainwindow/AboutDialog.h"
#include "support/GuiEvents.h"
#include "support/ModalAnswers.h"
#include "widgets/Modal.h"
#include "widgets/Placement.h"

#include <gtk/gtk.h>

using namespace qmtest;

namespace {

// Lists a menu's children in order, hidden ones included, so the result tells what was built and
// not what is showing.
std::vector<std::string> captions(Gtk::MenuShell& menu) {
    std::vector<std::string> captions;
    for (Gtk::Widget* child : menu.get_children()) {
        // A separator is itself a kind of menu item, so it has to be tested for first or the "-"
        // branch would never be reached.
        if (dynamic_cast<Gtk::SeparatorMenuItem*>(child)) {
            captions.push_back("-");
        } else if (auto* item = dynamic_cast<Gtk::MenuItem*>(child)) {
            captions.push_back(item->get_label());
        }
    }
    return captions;
}

using MainWindow = MainWindowTest;

// Whole lists are compared, so a missing, added or moved entry fails as well as a wrong text. The
// underscores in the labels mark the access keys.
TEST_F(MainWindow, MenuHasEveryEntryInOrderWithItsAccessKey) {
    qm::MainWindow& f = make();
    EXPECT_EQ(captions(f.menu()),
              (std::vector<std::string>{"ファイル(_F)", "編集(_E)", "表示(_V)",
                                        "お気に入りフォルダ(_A)", "ヘルプ(_H)"}));
    EXPECT_EQ(captions(f.menu().file_menu),
              (std::vector<std::string>{"名前を付けて保存(_A)...", "-", "ページ設定(_U)...",
                                        "印刷(_P)...", "印刷プレビュー(_V)...", "-",
                                        "プロパティ(_R)", "終了(_X)"}));
    EXPECT_EQ(captions(f.menu().edit_menu),
              (std::vector<std::string>{"切り取り(_T)", "コピー(_C)", "貼り付け(_P)", "-",
                                        "すべて選択(_A)"}));
    EXPECT_EQ(captions(f.menu().view_menu),
              (std::vector<std::string>{"ツールバー(_T)", "ステータスバー(_S)", "-", "前に戻る(_B)",
                                        "次に進む(_F)", "ホーム(_H)", "中止(_P)",
                                        "最新の情報に更新(_R)", "-", "文字の大きさ(_X)", "-",
                                        "隠しファイルを表示する(_D)"}));
    EXPECT_EQ(captions(f.menu().text_size_menu),
              (std::vector<std::string>{"最大(_G)", "大(_L)", "中(_M)", "小(_S)", "最小(_A)"}));
    // With no favourite folder set, the menu ends in its separator;
    // SeparatorsHideAtTheEndsAndAfterOneAnother tests that it is then hidden.
    EXPECT_EQ(captions(f.menu().favorites_menu),
              (std::vector<std::string>{"お気に入りフォルダの編集(_E)...", "-"}));
    EXPECT_EQ(captions(f.menu().help_menu), (std::vector<std::string>{"バージョン情報(_A)..."}));
    // Without this setting the underscore would be drawn as plain text and the letter after it
    // would be no access key.
    EXPECT_TRUE(f.menu().save_as_item.get_use_underline());
}

TEST_F(MainWindow, StatesWhenBuilt) {
    qm::MainWindow& f = make();
    EXPECT_TRUE(f.menu().tool_bar_item.checked());
    EXPECT_TRUE(f.menu().status_bar_item.checked());
    EXPECT_FALSE(f.menu().hidden_files_item.checked());
    EXPECT_FALSE(f.menu().cut_item.get_sensitive());
    EXPECT_FALSE(f.menu().paste_item.get_sensitive());
    EXPECT_TRUE(f.menu().copy_item.get_sensitive());
    // In a window that is only built, these two buttons are disabled while the menu entries for
    // the same commands are enabled, so the pairs do not start out in step.
    EXPECT_FALSE(f.tool_bar().back_button.get_sensitive());
    EXPECT_FALSE(f.tool_bar().forward_button.get_sensitive());
    EXPECT_TRUE(f.menu().back_item.get_sensitive());
    EXPECT_TRUE(f.menu().forward_item.get_sensitive());
    for (Gtk::Button* b :
         {&f.tool_bar().stop_button, &f.tool_bar().refresh_button, &f.tool_bar().home_button,
          &f.tool_bar().go_button, &f.tool_bar().print_button}) {
        EXPECT_TRUE(b->get_sensitive());
    }
    for (qm::CheckMenuItem* font :
         {&f.menu().text_size_largest_item, &f.menu().text_size_larger_item,
          &f.menu().text_size_medium_item, &f.menu().text_size_smaller_item,
          &f.menu().text_size_smallest_item}) {
        // None of the five sizes is marked yet, though they are drawn as a radio group, where one
        // mark would be usual.
        EXPECT_FALSE(font->checked());
        EXPECT_TRUE(font->get_draw_as_radio());
    }
    EXPECT_EQ(f.status_bar.simple_text(), "");
    EXPECT_EQ(f.get_title(), "Quillmere");
    EXPECT_EQ(f.tool_bar().back_button.get_tooltip_text(), "戻る");
    EXPECT_EQ(f.tool_bar().print_button.get_tooltip_text(), "印刷...");
    int width = 0, height = 0;
    // This is the size asked for and not the one allotted, so it can be read before the window is
    // shown.
    f.tool_bar().go_button.get_size_request(width, height);
    EXPECT_EQ(width, 23);
    EXPECT_EQ(height, 22);
}

// Both bars start out shown, so they are hidden after the first and third choice and shown after
// the second. An entry that toggled twice for one choice would still be checked at i = 1 and fail
// there.
TEST_F(MainWindow, ChoosingACheckEntryTogglesItOnce) {
    qm::MainWindow& f = show();
    for (int i = 1; i <= 3; ++i) {
        f.menu().tool_bar_item.activate();
        f.menu().status_bar_item.activate();
        next_frame();
        EXPECT_EQ(f.menu().tool_bar_item.checked(), i % 2 == 0);
        EXPECT_EQ(f.tool_bar().get_visible(), i % 2 == 0);
        EXPECT_EQ(f.menu().status_bar_item.checked(), i % 2 == 0);
        EXPECT_EQ(f.status_bar.get_visible(), i % 2 == 0);
    }
}

TEST_F(MainWindow, HidingTheTopBarMovesThePanesUpByItsHeight) {
    qm::MainWindow& f = show();
    // Measured before the bar is hidden; these numbers are what the later positions are compared
    // with.
    int barHeight = f.tool_bar().get_allocated_height();
    int panesTop = f.main_paned.get_allocation().get_y();
    int panesHeight = f.main_paned.get_allocated_height();
    f.toggle_tool_bar();
    next_frame();
    // is_visible() asks the parents too, so the parts count as hidden when the bar around them is.
    EXPECT_FALSE(f.tool_bar().address_box.is_visible());
    EXPECT_FALSE(f.tool_bar().navigation_bar.is_visible());
    EXPECT_FALSE(f.tool_bar().go_bar.is_visible());
    EXPECT_EQ(f.main_paned.get_allocation().get_y(), panesTop - barHeight);
    // The panes gain in height just what they move up, so their lower edge stays where it was.
    EXPECT_EQ(f.main_paned.get_allocated_height(), panesHeight + barHeight);
    f.toggle_tool_bar();
    next_frame();
    EXPECT_EQ(f.main_paned.get_allocation().get_y(), panesTop);
}

TEST_F(MainWindow, StatusTextSurvivesAHiddenStatusBar) {
    qm::MainWindow& f = show();
    f.toggle_status_bar();
    // The text is set while the bar is hidden, so the bar has to store it and not only draw it.
    f.status_bar.set_simple_text("while hidden");
    f.toggle_status_bar();
    EXPECT_TRUE(f.status_bar.get_visible());
    EXPECT_EQ(f.status_bar.simple_text(), "while hidden");
}

TEST_F(MainWindow, AddressBoxFollowsTheTopBarsWidth) {
    qm::MainWindow& f = show();
    int box = f.tool_bar().address_box.get_allocated_width();
    // The box fills its panel but for 8 pixels in all.
    EXPECT_EQ(box, f.tool_bar().address_panel.get_allocated_width() - 8);
    EXPECT_EQ(f.tool_bar().navigation_panel.get_allocated_width(), 124);
    EXPECT_EQ(f.tool_bar().go_panel.get_allocated_width(), 55);
    qm::Bounds bounds = f.placement().normal_bounds();
    // The window grows by 100 pixels and the box is expected to grow by the same 100, which leaves
    // nothing for the panels beside it.
    bounds.width += 100;
    f.placement().set_bounds(bounds);
    // The new size takes effect some time after set_bounds(), so the test waits for the width it
    // expects instead of reading it at once.
    ASSERT_TRUE(run_until([&] {
        return f.tool_bar().address_box.get_allocated_width() == box + 100;
    })) << f.tool_bar().address_box.get_allocated_width()
        << " client " << f.tool_bar().address_panel.get_allocated_width() << " window "
        << f.get_allocated_width() << [&] {
               // Built only when the wait has failed, since gtest evaluates a streamed message
               // only then: the width requested, then the minimum and natural widths.
               int w = 0, h = 0, m = 0, n = 0;
               f.tool_bar().address_box.get_size_request(w, h);
               f.tool_bar().address_box.get_preferred_width(m, n);
               return " req " + std::to_string(w) + " pref " + std::to_string(m) + "/" +
                      std::to_string(n);
           }();
    EXPECT_EQ(f.tool_bar().address_box.get_allocated_width(),
              f.tool_bar().address_panel.get_allocated_width() - 8);
}

TEST_F(MainWindow, SplittersNeverCloseAPaneBelowThirtyPixels) {
    qm::MainWindow& f = show();
    // 0, 10 and 29 must be raised to 30, and 30 itself must be kept, so the limit is tested on
    // both sides.
    for (int position : {0, 10, 29, 30}) {
        f.main_paned.set_position(position);
        f.left_paned.set_position(position);
        next_frame();
        EXPECT_EQ(f.left_panel.get_allocated_width(), 30) << position;
        EXPECT_EQ(f.main_paned.get_position(), 30) << position;
        EXPECT_EQ(f.tree_panel.get_allocated_height(), 30) << position;
    }
    // Far beyond the window's size, so each splitter is pushed to its other end, where the second
    // pane has to keep its room.
    f.main_paned.set_position(100000);
    f.left_paned.set_position(100000);
    next_frame();
    EXPECT_EQ(f.browser_panel.get_allocated_width(), 30);
    // The file list keeps room for its column headers, a little more than 30 pixels.
    int minimum = 0, natural = 0;
    f.folder_panes().list().get_preferred_height(minimum, natural);
    EXPECT_EQ(f.folder_panes().list().get_allocated_height(), std::max(30, minimum));
}

TEST_F(MainWindow, SeparatorsHideAtTheEndsAndAfterOneAnother) {
    qm::MainWindow& f = show();
    f.menu().favorites_menu.show();
    EXPECT_FALSE(f.menu().separator7.get_visible()) << "no favourite follows the separator";
    Gtk::MenuItem favourite("/tmp");
    f.menu().favorites_menu.append(favourite);
    // A new GTK widget is hidden until shown, so the favourite is shown before the rule is tried
    // on it.
    favourite.show();
    f.menu().favorites_menu.hide();
    // The rule for separators is applied as the menu is shown, so the menu is hidden and shown
    // again to have the new entry noticed.
    f.menu().favorites_menu.show();
    EXPECT_TRUE(f.menu().separator7.get_visible());
    f.menu().favorites_menu.hide();

    // The order is separator, a, separator, separator, b, separator. The first and the last stand
    // at an end and are hidden; of the two in the middle the earlier stays, so one line still
    // parts a from b.
    Gtk::Menu menu;
    Gtk::SeparatorMenuItem first, middle1, middle2, last;
    Gtk::MenuItem a("a"), b("b");
    for (Gtk::MenuItem* item :
         std::initializer_list<Gtk::MenuItem*>{&first, &a, &middle1, &middle2, &b, &last}) {
        menu.append(*item);
    }
    // Everything is made visible first, so whatever is hidden afterwards was hidden by the rule.
    menu.show_all();
    qm::apply_separator_rule(menu);
    EXPECT_FALSE(first.get_visible());
    EXPECT_TRUE(middle1.get_visible());
    EXPECT_FALSE(middle2.get_visible());
    EXPECT_FALSE(last.get_visible());
}

TEST_F(MainWindow, F5ChoosesRefreshWithNoMenuOpen) {
    qm::MainWindow& f = show();
    int chosen = 0;
    // Counting the entry's own signal shows that the key goes through the menu entry, though its
    // menu was never opened.
    f.menu().refresh_item.signal_activate().connect([&] { ++chosen; });
    ASSERT_TRUE(qmtest::make_active(f));
    send_key(f, GDK_KEY_F5);
    ASSERT_TRUE(run_until([&] { return chosen == 1; }));
}

TEST_F(MainWindow, QuietErrorsGoToTheStatusBarOthersToTheErrorBox) {
    qm::MainWindow& f = show();
    std::vector<std::string> boxes;
    qmtest::answer_modal_windows(nullptr, [&](Gtk::Dialog& dialog) {
        auto& box = dynamic_cast<Gtk::MessageDialog&>(dialog);
        boxes.push_back(dialog.get_title() + "|" + box.property_text().get_value() + "|" +
                        std::to_string(box.property_message_type().get_value()));
        dialog.response(Gtk::RESPONSE_OK);
    });
    // Errors thrown in real handlers, reaching the hook the way the program's own do.
    f.menu().about_item.signal_activate().connect(
        [] { throw qm::ConvertError("'x' is not a number"); }, false);
    // The handler above was connected with `after` false, so it runs ahead of handlers connected
    // in the default way.
    f.menu().about_item.activate();
    // A ConvertError is of the quiet kind: its message is put in brackets behind the fixed text,
    // and no box opens.
    EXPECT_EQ(f.status_bar.simple_text(),
              "ｱﾌﾟﾘｹｰｼｮﾝ内部で何らかのｴﾗｰが発生しました．('x' is not a number)");
    EXPECT_TRUE(boxes.empty());

    f.menu().home_item.signal_activate().connect([] { throw std::runtime_error("disk error"); });
    f.menu().home_item.activate();
    // The callback writes to the local `boxes`, so it is removed before an assertion can end the
    // test.
    qmtest::stop_answering_modal_windows();
    ASSERT_EQ(boxes.size(), 1u);
    // The box puts the message on a line of its own and ends it with a full stop: "disk error"
    // becomes "disk error.".
    EXPECT_EQ(boxes[0], "Quillmere|ｱﾌﾟﾘｹｰｼｮﾝ内部で何らかのｴﾗｰが発生しました．\ndisk error.|" +
                            std::to_string(Gtk::MESSAGE_ERROR));
}

class AboutBox : public MainWindowTest {};

TEST_F(AboutBox, OpensCentredFirstThenWhereItStood) {
    qm::MainWindow& f = show();
    // Gives the window a known place and size, from which the expected centre is worked out below.
    f.placement().set_bounds({100, 50, 800, 600});
    next_frame();
    qm::AboutDialog about;
    // The window is handed the same dialog both times, so the dialog can still have its earlier
    // place when it is opened again.
    f.set_about_dialog([&] { return &about; });
    std::vector<std::pair<int, int>> seen;
    qmtest::answer_modal_windows(nullptr, [&](Gtk::Dialog& dialog) {
        int x = 0, y = 0;
        dialog.get_position(x, y);
        seen.emplace_back(x, y);
        EXPECT_EQ(dialog.get_width(), 314);
        EXPECT_EQ(dialog.get_height(), 115);
        about.ok_button.clicked();
    });
    f.menu().about_item.activate();
    f.placement().set_bounds({300, 200, 800, 600});
    next_frame();
    f.menu().about_item.activate();
    qmtest::stop_answering_modal_windows();
    ASSERT_EQ(seen.size(), 2u);
    // Across, 100 + 486 / 2 = 343; down, 50 + 485 / 2 = 292, as the half pixel is dropped. Centred
    // anew on the moved window, the second opening would be at 543 and 442, but it has to match
    // the first.
    EXPECT_EQ(seen[0], std::make_pair(100 + (800 - 314) / 2, 50 + (600 - 115) / 2));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(about.get_title(), "バージョン情報");
    EXPECT_EQ(about.version_label.get_text(), "Version 1.11");
    EXPECT_EQ(about.name_label.get_text(), "Quillmere");
    EXPECT_FALSE(about.get_resizable());
}

TEST_F(AboutBox, EnterEscapeAndOkAllClose) {
    qm::MainWindow& f = show();
    qm::AboutDialog about;
    // The third value is no key to send: it marks the round in which the OK button is clicked.
    for (guint key : {GDK_KEY_Return, GDK_KEY_Escape, GDK_KEY_VoidSymbol}) {
        qmtest::answer_modal_windows(nullptr, [&](Gtk::Dialog& dialog) {
            if (key == GDK_KEY_VoidSymbol) {
                about.ok_button.clicked();
            } else {
                send_key(dialog, key);
            }
        });
        // Escape counts as OK too, since the box has nothing to cancel. One dialog serves all
        // three rounds, so each has to leave it hidden and ready to be run again.
        EXPECT_EQ(qm::run_modal(about, &f), Gtk::RESPONSE_OK) << key;
        EXPECT_FALSE(about.get_visible());
    }
    qmtest::stop_answering_modal_windows();
}

// The arguments are the outer start, the outer size and the inner size. (600 - 115) / 2 is 242,
// the half dropped; (200 - 314) / 2 is -57, which is raised to 0; and a spare single pixel, (301 -
// 300) / 2, moves nothing.
TEST(CentredStart, HalvesTowardZeroAndClampsAtZero) {
    EXPECT_EQ(qm::centred_start(385, 800, 314), 385 + 243);
    EXPECT_EQ(qm::centred_start(128, 600, 115), 128 + 242);
    EXPECT_EQ(qm::centred_start(0, 200, 314), 0);
    EXPECT_EQ(qm::centred_start(10, 301, 300), 10);
}

}  // namespace
