#include "MainFormFixture.h"

#include "mainwindow/Version.h"
#include "platform/ModalHook.h"
#include "support/GuiEvents.h"

#include <gtk/gtk.h>

using namespace qmtest;

namespace {

std::vector<std::string> Captions(Gtk::MenuShell& menu) {
    std::vector<std::string> captions;
    for (Gtk::Widget* child : menu.get_children()) {
        if (dynamic_cast<Gtk::SeparatorMenuItem*>(child)) {
            captions.push_back("-");
        } else if (auto* item = dynamic_cast<Gtk::MenuItem*>(child)) {
            captions.push_back(item->get_label());
        }
    }
    return captions;
}

using MainWindow = MainFormTest;

TEST_F(MainWindow, MenuHasEveryEntryInOrderWithItsAccessKey) {
    qm::TMainForm& f = Make();
    EXPECT_EQ(Captions(f.menuMain),
              (std::vector<std::string>{"ファイル(_F)", "編集(_E)", "表示(_V)",
                                        "お気に入りフォルダ(_A)", "ヘルプ(_H)"}));
    EXPECT_EQ(Captions(f.menuFileMenu),
              (std::vector<std::string>{"名前を付けて保存(_A)...", "-", "ページ設定(_U)...",
                                        "印刷(_P)...", "印刷プレビュー(_V)...", "-",
                                        "プロパティ(_R)", "終了(_X)"}));
    EXPECT_EQ(Captions(f.menuEditMenu),
              (std::vector<std::string>{"切り取り(_T)", "コピー(_C)", "貼り付け(_P)", "-",
                                        "すべて選択(_A)"}));
    EXPECT_EQ(Captions(f.menuViewMenu),
              (std::vector<std::string>{"ツールバー(_T)", "ステータスバー(_S)", "-",
                                        "前に戻る(_B)", "次に進む(_F)", "ホーム(_H)", "中止(_P)",
                                        "最新の情報に更新(_R)", "-", "文字の大きさ(_X)", "-",
                                        "隠しファイルを表示する(_D)"}));
    EXPECT_EQ(Captions(f.mnFontSizeMenu),
              (std::vector<std::string>{"最大(_G)", "大(_L)", "中(_M)", "小(_S)", "最小(_A)"}));
    EXPECT_EQ(Captions(f.menuPathMenu),
              (std::vector<std::string>{"お気に入りフォルダの編集(_E)...", "-"}));
    EXPECT_EQ(Captions(f.mnHelpMenu), (std::vector<std::string>{"バージョン情報(_A)..."}));
    EXPECT_TRUE(f.mnSaveAs.get_use_underline());
}

TEST_F(MainWindow, StatesWhenBuilt) {
    qm::TMainForm& f = Make();
    EXPECT_TRUE(f.mnToolBar.Checked());
    EXPECT_TRUE(f.mnStatusBar.Checked());
    EXPECT_FALSE(f.mnHidden.Checked());
    EXPECT_FALSE(f.mnCut.get_sensitive());
    EXPECT_FALSE(f.mnPaste.get_sensitive());
    EXPECT_TRUE(f.mnCopy.get_sensitive());
    EXPECT_FALSE(f.btnGoBack.get_sensitive());
    EXPECT_FALSE(f.btnGoForward.get_sensitive());
    EXPECT_TRUE(f.mnGoBack.get_sensitive());
    EXPECT_TRUE(f.mnGoForward.get_sensitive());
    for (Gtk::Button* b : {&f.btnStop, &f.btnRefresh, &f.btnGoHome, &f.btnGo, &f.btnPrint}) {
        EXPECT_TRUE(b->get_sensitive());
    }
    for (qm::TCheckMenuItem* font : {&f.mnFont4, &f.mnFont3, &f.mnFont2, &f.mnFont1, &f.mnFont0}) {
        EXPECT_FALSE(font->Checked());
        EXPECT_TRUE(font->get_draw_as_radio());
    }
    EXPECT_EQ(f.StatusBar.SimpleText(), "");
    EXPECT_EQ(f.get_title(), "Quillmere");
    EXPECT_EQ(f.btnGoBack.get_tooltip_text(), "戻る");
    EXPECT_EQ(f.btnPrint.get_tooltip_text(), "印刷...");
    int width = 0, height = 0;
    f.btnGo.get_size_request(width, height);
    EXPECT_EQ(width, 23);
    EXPECT_EQ(height, 22);
}

TEST_F(MainWindow, ChoosingACheckEntryTogglesItOnce) {
    qm::TMainForm& f = Show();
    for (int i = 1; i <= 3; ++i) {
        f.mnToolBar.activate();
        f.mnStatusBar.activate();
        Drain();
        EXPECT_EQ(f.mnToolBar.Checked(), i % 2 == 0);
        EXPECT_EQ(f.pnlTop.get_visible(), i % 2 == 0);
        EXPECT_EQ(f.mnStatusBar.Checked(), i % 2 == 0);
        EXPECT_EQ(f.StatusBar.get_visible(), i % 2 == 0);
    }
}

TEST_F(MainWindow, HidingTheTopBarMovesThePanesUpByItsHeight) {
    qm::TMainForm& f = Show();
    int barHeight = f.pnlTop.get_allocated_height();
    int panesTop = f.splMain.get_allocation().get_y();
    int panesHeight = f.splMain.get_allocated_height();
    f.mnToolBarClick();
    Drain();
    EXPECT_FALSE(f.cmbAddr.is_visible());
    EXPECT_FALSE(f.ToolBar1.is_visible());
    EXPECT_FALSE(f.ToolBar2.is_visible());
    EXPECT_EQ(f.splMain.get_allocation().get_y(), panesTop - barHeight);
    EXPECT_EQ(f.splMain.get_allocated_height(), panesHeight + barHeight);
    f.mnToolBarClick();
    Drain();
    EXPECT_EQ(f.splMain.get_allocation().get_y(), panesTop);
}

TEST_F(MainWindow, StatusTextSurvivesAHiddenStatusBar) {
    qm::TMainForm& f = Show();
    f.mnStatusBarClick();
    f.StatusBar.SetSimpleText("while hidden");
    f.mnStatusBarClick();
    EXPECT_TRUE(f.StatusBar.get_visible());
    EXPECT_EQ(f.StatusBar.SimpleText(), "while hidden");
}

TEST_F(MainWindow, AddressBoxFollowsTheTopBarsWidth) {
    qm::TMainForm& f = Show();
    int box = f.cmbAddr.get_allocated_width();
    EXPECT_EQ(box, f.pnlTopClient.get_allocated_width() - 8);
    EXPECT_EQ(f.pnlTopLeft.get_allocated_width(), 124);
    EXPECT_EQ(f.pnlTopRight.get_allocated_width(), 55);
    qm::TBounds bounds = f.Placement().NormalBounds();
    bounds.width += 100;
    f.Placement().SetBounds(bounds);
    ASSERT_TRUE(RunUntil([&] { return f.cmbAddr.get_allocated_width() == box + 100; }))
        << f.cmbAddr.get_allocated_width() << " client " << f.pnlTopClient.get_allocated_width()
        << " window " << f.get_allocated_width() << [&] {
               int w = 0, h = 0, m = 0, n = 0;
               f.cmbAddr.get_size_request(w, h);
               f.cmbAddr.get_preferred_width(m, n);
               return " req " + std::to_string(w) + " pref " + std::to_string(m) + "/" + std::to_string(n);
           }();
    EXPECT_EQ(f.cmbAddr.get_allocated_width(), f.pnlTopClient.get_allocated_width() - 8);
}

TEST_F(MainWindow, SplittersNeverCloseAPaneBelowThirtyPixels) {
    qm::TMainForm& f = Show();
    for (int position : {0, 10, 29, 30}) {
        f.splMain.set_position(position);
        f.splLeft.set_position(position);
        Drain();
        EXPECT_EQ(f.pnlLeft.get_allocated_width(), 30) << position;
        EXPECT_EQ(f.splMain.get_position(), 30) << position;
        EXPECT_EQ(f.pnlLeftTop.get_allocated_height(), 30) << position;
    }
    f.splMain.set_position(100000);
    f.splLeft.set_position(100000);
    Drain();
    EXPECT_EQ(f.pnlClient.get_allocated_width(), 30);
    // The file list keeps room for its column headers, a little more than 30 pixels.
    int minimum = 0, natural = 0;
    f.ShellListView.get_preferred_height(minimum, natural);
    EXPECT_EQ(f.ShellListView.get_allocated_height(), std::max(30, minimum));
}

TEST_F(MainWindow, SeparatorsHideAtTheEndsAndAfterOneAnother) {
    qm::TMainForm& f = Show();
    f.menuPathMenu.show();
    EXPECT_FALSE(f.mnSep07.get_visible()) << "no favourite follows the separator";
    Gtk::MenuItem favourite("/tmp");
    f.menuPathMenu.append(favourite);
    favourite.show();
    f.menuPathMenu.hide();
    f.menuPathMenu.show();
    EXPECT_TRUE(f.mnSep07.get_visible());
    f.menuPathMenu.hide();

    Gtk::Menu menu;
    Gtk::SeparatorMenuItem first, middle1, middle2, last;
    Gtk::MenuItem a("a"), b("b");
    for (Gtk::MenuItem* item : std::initializer_list<Gtk::MenuItem*>{&first, &a, &middle1, &middle2, &b, &last}) {
        menu.append(*item);
    }
    menu.show_all();
    qm::ApplySeparatorRule(menu);
    EXPECT_FALSE(first.get_visible());
    EXPECT_TRUE(middle1.get_visible());
    EXPECT_FALSE(middle2.get_visible());
    EXPECT_FALSE(last.get_visible());
}

TEST_F(MainWindow, F5ChoosesRefreshWithNoMenuOpen) {
    qm::TMainForm& f = Show();
    int chosen = 0;
    f.mnRefresh.signal_activate().connect([&] { ++chosen; });
    f.present();
    Drain();
    SendKey(f, GDK_KEY_F5);
    ASSERT_TRUE(RunUntil([&] { return chosen == 1; }));
}

TEST_F(MainWindow, QuietErrorsGoToTheStatusBarOthersToTheErrorBox) {
    qm::TMainForm& f = Show();
    std::vector<std::string> boxes;
    qm::SetModalHook([&](Gtk::Dialog& dialog) {
        auto& box = dynamic_cast<Gtk::MessageDialog&>(dialog);
        boxes.push_back(dialog.get_title() + "|" + box.property_text().get_value() + "|" +
                        std::to_string(box.property_message_type().get_value()));
        dialog.response(Gtk::RESPONSE_OK);
    });
    // Errors thrown in real handlers, reaching the hook the way the program's own do.
    f.mnVersion.signal_activate().connect([] { throw qm::EConvertError("'x' is not a number"); },
                                          false);
    f.mnVersion.activate();
    EXPECT_EQ(f.StatusBar.SimpleText(),
              "ｱﾌﾟﾘｹｰｼｮﾝ内部で何らかのｴﾗｰが発生しました．('x' is not a number)");
    EXPECT_TRUE(boxes.empty());

    f.mnGoHome.signal_activate().connect([] { throw std::runtime_error("disk error"); });
    f.mnGoHome.activate();
    qm::SetModalHook({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Quillmere|ｱﾌﾟﾘｹｰｼｮﾝ内部で何らかのｴﾗｰが発生しました．\ndisk error.|" +
                            std::to_string(Gtk::MESSAGE_ERROR));
}

class AboutBox : public MainFormTest {};

TEST_F(AboutBox, OpensCentredFirstThenWhereItStood) {
    qm::TMainForm& f = Show();
    f.Placement().SetBounds({100, 50, 800, 600});
    Drain();
    qm::TfrmVersion about;
    f.SetVersionForm(&about);
    std::vector<std::pair<int, int>> seen;
    qm::SetModalHook([&](Gtk::Dialog& dialog) {
        int x = 0, y = 0;
        dialog.get_position(x, y);
        seen.emplace_back(x, y);
        EXPECT_EQ(dialog.get_width(), 314);
        EXPECT_EQ(dialog.get_height(), 115);
        about.btnOK.clicked();
    });
    f.mnVersion.activate();
    f.Placement().SetBounds({300, 200, 800, 600});
    Drain();
    f.mnVersion.activate();
    qm::SetModalHook({});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(100 + (800 - 314) / 2, 50 + (600 - 115) / 2));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(about.get_title(), "バージョン情報");
    EXPECT_EQ(about.lblVersion.get_text(), "Version 1.11");
    EXPECT_EQ(about.lblApplication.get_text(), "Quillmere");
    EXPECT_FALSE(about.get_resizable());
}

TEST_F(AboutBox, EnterEscapeAndOkAllClose) {
    qm::TMainForm& f = Show();
    qm::TfrmVersion about;
    for (guint key : {GDK_KEY_Return, GDK_KEY_Escape, GDK_KEY_VoidSymbol}) {
        qm::SetModalHook([&](Gtk::Dialog& dialog) {
            if (key == GDK_KEY_VoidSymbol) {
                about.btnOK.clicked();
            } else {
                SendKey(dialog, key);
            }
        });
        EXPECT_EQ(about.ShowModal(f), Gtk::RESPONSE_OK) << key;
        EXPECT_FALSE(about.get_visible());
    }
    qm::SetModalHook({});
}

TEST(CentredOn, HalvesTowardZeroAndClampsAtZero) {
    EXPECT_EQ(qm::CentredOn(385, 128, 800, 600, 314, 115), std::make_pair(385 + 243, 128 + 242));
    EXPECT_EQ(qm::CentredOn(0, 0, 200, 100, 314, 115), std::make_pair(0, 0));
    EXPECT_EQ(qm::CentredOn(10, 10, 301, 101, 300, 100), std::make_pair(10, 10));
}

}  // namespace
