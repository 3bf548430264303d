#include "mainwindow/Main.h"

#include "mainwindow/MenuRules.h"

namespace qm {
namespace {

void Caption(Gtk::MenuItem& item, const char* caption) {
    item.set_label(MnemonicCaption(caption));
    item.set_use_underline(true);
}

}  // namespace

void TMainForm::BuildMenu() {
    struct Entry {
        Gtk::Menu* menu;
        Gtk::MenuItem* item;
        const char* caption;  // null for a separator
    };
    const Entry entries[] = {
        {&menuFileMenu, &mnSaveAs, "名前を付けて保存(&A)..."},
        {&menuFileMenu, &mnSep04, nullptr},
        {&menuFileMenu, &mnSetting, "ページ設定(&U)..."},
        {&menuFileMenu, &mnPrint, "印刷(&P)..."},
        {&menuFileMenu, &mnPreview, "印刷プレビュー(&V)..."},
        {&menuFileMenu, &mnSep03, nullptr},
        {&menuFileMenu, &mnProperty, "プロパティ(&R)"},
        {&menuFileMenu, &mnExit, "終了(&X)"},
        {&menuEditMenu, &mnCut, "切り取り(&T)"},
        {&menuEditMenu, &mnCopy, "コピー(&C)"},
        {&menuEditMenu, &mnPaste, "貼り付け(&P)"},
        {&menuEditMenu, &mnSep01, nullptr},
        {&menuEditMenu, &mnSelect, "すべて選択(&A)"},
        {&menuViewMenu, &mnToolBar, "ツールバー(&T)"},
        {&menuViewMenu, &mnStatusBar, "ステータスバー(&S)"},
        {&menuViewMenu, &mnSep02, nullptr},
        {&menuViewMenu, &mnGoBack, "前に戻る(&B)"},
        {&menuViewMenu, &mnGoForward, "次に進む(&F)"},
        {&menuViewMenu, &mnGoHome, "ホーム(&H)"},
        {&menuViewMenu, &mnStop, "中止(&P)"},
        {&menuViewMenu, &mnRefresh, "最新の情報に更新(&R)"},
        {&menuViewMenu, &mnSep05, nullptr},
        {&menuViewMenu, &mnFontSize, "文字の大きさ(&X)"},
        {&mnFontSizeMenu, &mnFont4, "最大(&G)"},
        {&mnFontSizeMenu, &mnFont3, "大(&L)"},
        {&mnFontSizeMenu, &mnFont2, "中(&M)"},
        {&mnFontSizeMenu, &mnFont1, "小(&S)"},
        {&mnFontSizeMenu, &mnFont0, "最小(&A)"},
        {&menuViewMenu, &mnSep06, nullptr},
        {&menuViewMenu, &mnHidden, "隠しファイルを表示する(&D)"},
        {&menuPathMenu, &mnSetPath, "お気に入りフォルダの編集(&E)..."},
        {&menuPathMenu, &mnSep07, nullptr},
        {&mnHelpMenu, &mnVersion, "バージョン情報(&A)..."},
    };
    for (const Entry& e : entries) {
        if (e.caption) Caption(*e.item, e.caption);
        e.menu->append(*e.item);
    }

    const std::pair<Gtk::MenuItem*, Gtk::Menu*> bar[] = {
        {&menuFile, &menuFileMenu}, {&menuEdit, &menuEditMenu}, {&menuView, &menuViewMenu},
        {&menuPath, &menuPathMenu}, {&mnHelp, &mnHelpMenu},
    };
    Caption(menuFile, "ファイル(&F)");
    Caption(menuEdit, "編集(&E)");
    Caption(menuView, "表示(&V)");
    Caption(menuPath, "お気に入りフォルダ(&A)");
    Caption(mnHelp, "ヘルプ(&H)");
    for (auto [item, menu] : bar) {
        item->set_submenu(*menu);
        menuMain.append(*item);
    }
    mnFontSize.set_submenu(mnFontSizeMenu);
    for (Gtk::Menu* menu : {&menuFileMenu, &menuEditMenu, &menuViewMenu, &mnFontSizeMenu,
                            &menuPathMenu, &mnHelpMenu}) {
        menu->signal_show().connect([menu] { ApplySeparatorRule(*menu); });
    }

    // States when built.
    mnToolBar.SetChecked(true);
    mnStatusBar.SetChecked(true);
    mnCut.set_sensitive(false);
    mnPaste.set_sensitive(false);
    for (Gtk::CheckMenuItem* font : {&mnFont4, &mnFont3, &mnFont2, &mnFont1, &mnFont0}) {
        font->set_draw_as_radio(true);
    }

    // F5 refreshes whether or not a menu is open.
    auto accelerators = Gtk::AccelGroup::create();
    add_accel_group(accelerators);
    mnRefresh.add_accelerator("activate", accelerators, GDK_KEY_F5, Gdk::ModifierType(0),
                              Gtk::ACCEL_VISIBLE);

    mnToolBar.Click.connect(sigc::mem_fun(*this, &TMainForm::mnToolBarClick));
    mnStatusBar.Click.connect(sigc::mem_fun(*this, &TMainForm::mnStatusBarClick));
    mnHidden.Click.connect(sigc::mem_fun(*this, &TMainForm::mnHiddenClick));
    mnExit.signal_activate().connect(sigc::mem_fun(*this, &TMainForm::mnExitClick));
    mnVersion.signal_activate().connect(sigc::mem_fun(*this, &TMainForm::mnVersionClick));
    menuMain.show_all();
}

}  // namespace qm
