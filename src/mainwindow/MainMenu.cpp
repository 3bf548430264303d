/*
 * Builds the menu bar from tables and joins part of it to the window. The MainMenu constructor
 * captions the entries, puts them into their menus, hangs the menus on the bar and sets the
 * starting states. MainWindow::build_menu then adds the F5 key and connects the entries for the
 * bars, hidden files, exit and About box, so it needs a finished menu_.
 */
#include "mainwindow/MainMenu.h"
#include "mainwindow/MainWindow.h"

#include <atkmm/object.h>

namespace qm {
namespace {

void caption(Gtk::MenuItem& item, const char* caption) {
    // With use_underline on, GTK reads an underscore in the label as the mark of the access key
    // instead of showing it.
    item.set_label(mnemonic_caption(caption));
    item.set_use_underline(true);
}

}  // namespace

MainMenu::MainMenu() {
    struct Entry {
        Gtk::Menu* menu;
        Gtk::MenuItem* item;
        const char* caption;  // null for a separator
    };
    // Entries appear in their menu in the order of these rows, so moving a row moves the entry.
    // Rows of different menus may be mixed: the text size rows stand amid those of the view menu
    // without changing its order.
    const Entry entries[] = {
        {&file_menu, &save_as_item, "名前を付けて保存(&A)..."},
        {&file_menu, &separator4, nullptr},
        {&file_menu, &page_setup_item, "ページ設定(&U)..."},
        {&file_menu, &print_item, "印刷(&P)..."},
        {&file_menu, &print_preview_item, "印刷プレビュー(&V)..."},
        {&file_menu, &separator3, nullptr},
        {&file_menu, &properties_item, "プロパティ(&R)"},
        {&file_menu, &exit_item, "終了(&X)"},
        {&edit_menu, &cut_item, "切り取り(&T)"},
        {&edit_menu, &copy_item, "コピー(&C)"},
        {&edit_menu, &paste_item, "貼り付け(&P)"},
        {&edit_menu, &separator1, nullptr},
        {&edit_menu, &select_all_item, "すべて選択(&A)"},
        {&view_menu, &tool_bar_item, "ツールバー(&T)"},
        {&view_menu, &status_bar_item, "ステータスバー(&S)"},
        {&view_menu, &separator2, nullptr},
        {&view_menu, &back_item, "前に戻る(&B)"},
        {&view_menu, &forward_item, "次に進む(&F)"},
        {&view_menu, &home_item, "ホーム(&H)"},
        {&view_menu, &stop_item, "中止(&P)"},
        {&view_menu, &refresh_item, "最新の情報に更新(&R)"},
        {&view_menu, &separator5, nullptr},
        {&view_menu, &text_size_item, "文字の大きさ(&X)"},
        {&text_size_menu, &text_size_largest_item, "最大(&G)"},
        {&text_size_menu, &text_size_larger_item, "大(&L)"},
        {&text_size_menu, &text_size_medium_item, "中(&M)"},
        {&text_size_menu, &text_size_smaller_item, "小(&S)"},
        {&text_size_menu, &text_size_smallest_item, "最小(&A)"},
        {&view_menu, &separator6, nullptr},
        {&view_menu, &hidden_files_item, "隠しファイルを表示する(&D)"},
        {&favorites_menu, &edit_favorites_item, "お気に入りフォルダの編集(&E)..."},
        {&favorites_menu, &separator7, nullptr},
        {&help_menu, &about_item, "バージョン情報(&A)..."},
    };
    for (const Entry& e : entries) {
        // Separators are appended without a label, as a label would turn the line into a text
        // entry.
        if (e.caption) caption(*e.item, e.caption);
        e.menu->append(*e.item);
    }

    const std::pair<Gtk::MenuItem*, Gtk::Menu*> bar[] = {
        {&file_menu_item, &file_menu}, {&edit_menu_item, &edit_menu},
        {&view_menu_item, &view_menu}, {&favorites_menu_item, &favorites_menu},
        {&help_menu_item, &help_menu},
    };
    caption(file_menu_item, "ファイル(&F)");
    caption(edit_menu_item, "編集(&E)");
    caption(view_menu_item, "表示(&V)");
    caption(favorites_menu_item, "お気に入りフォルダ(&A)");
    caption(help_menu_item, "ヘルプ(&H)");
    for (auto [item, menu] : bar) {
        item->set_submenu(*menu);
        append(*item);
    }
    // This menu opens from an entry of the view menu, so it has no row in the bar's table.
    text_size_item.set_submenu(text_size_menu);
    for (Gtk::Menu* menu :
         {&file_menu, &edit_menu, &view_menu, &text_size_menu, &favorites_menu, &help_menu}) {
        // Run at each showing, so that the rule sees the entries as they are at that moment. The
        // pointer is captured by value because the loop variable is gone by then.
        menu->signal_show().connect([menu] { apply_separator_rule(*menu); });
    }

    // states when built.
    tool_bar_item.set_checked(true);
    // apply_layout counts on both bars starting out checked: it runs a toggle only for a bar
    // stored as hidden.
    status_bar_item.set_checked(true);
    cut_item.set_sensitive(false);
    paste_item.set_sensitive(false);
    for (Gtk::CheckMenuItem* font :
         {&text_size_largest_item, &text_size_larger_item, &text_size_medium_item,
          &text_size_smaller_item, &text_size_smallest_item}) {
        // These are check items that merely look like radio items, so GTK does not uncheck the
        // others when one is chosen; the code that sets the text size has to do that. Drawing
        // alone does not tell assistive tools either, hence the role.
        font->set_draw_as_radio(true);
        font->get_accessible()->set_role(Atk::ROLE_RADIO_MENU_ITEM);  // one of five, as drawn
    }
}

void MainWindow::build_menu() {
    // F5 refreshes whether or not a menu is open.
    auto accelerators = Gtk::AccelGroup::create();
    // The key works only through a group attached to the window, which keeps its own reference
    // after this local one ends.
    add_accel_group(accelerators);
    menu_.refresh_item.add_accelerator("activate", accelerators, GDK_KEY_F5, Gdk::ModifierType(0),
                                       Gtk::ACCEL_VISIBLE);

    // apply_layout calls these three toggles directly as well, so they must not depend on a click
    // having happened.
    menu_.tool_bar_item.Click.connect(sigc::mem_fun(*this, &MainWindow::toggle_tool_bar));
    menu_.status_bar_item.Click.connect(sigc::mem_fun(*this, &MainWindow::toggle_status_bar));
    menu_.hidden_files_item.Click.connect(sigc::mem_fun(*this, &MainWindow::toggle_hidden_files));
    menu_.exit_item.signal_activate().connect(sigc::mem_fun(*this, &MainWindow::quit));
    menu_.about_item.signal_activate().connect(sigc::mem_fun(*this, &MainWindow::show_about));
    menu_.show_all();
}

}  // namespace qm
