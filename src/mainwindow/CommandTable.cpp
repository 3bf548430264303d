// The window's commands in one table: what each entry, tool button and key says and does. The
// menu and the tool bar say where each stands; the parts whose state a command follows set it
// (the page's history, the engine's answers as a menu opens).
#include "browser/TextSize.h"
#include "mainwindow/MainWindow.h"

namespace qm {

std::vector<Command> MainWindow::command_table() {
    constexpr auto kNone = Gdk::ModifierType(0);
    constexpr auto kCtrl = Gdk::CONTROL_MASK;
    constexpr auto kAlt = Gdk::MOD1_MASK;
    // The parts are made after the table, which they are given; a command reaches its part when
    // run. The commands check for a document themselves.
    auto pane = [this](void (BrowserPane::*command)()) {
        return [this, command] { (browser_pane_.*command)(); };
    };
    auto page = [this](void (PageCommands::*command)()) {
        return [this, command] { (page_commands_.*command)(); };
    };
    auto text_size = [this](int size) {
        return [this, size] { page_commands_.choose_text_size(size); };
    };
    auto text_step = [this](int step) {
        return [this, step] { page_commands_.step_text_size(step); };
    };
    return {
        {"save_as", "名前を付けて保存(&A)...", {{GDK_KEY_s, kCtrl}}, page(&PageCommands::save_as)},
        {"page_setup", "ページ設定(&U)...", {}, page(&PageCommands::page_setup)},
        {"print", "印刷(&P)...", {{GDK_KEY_p, kCtrl}}, page(&PageCommands::print), "印刷..."},
        {"print_preview", "印刷プレビュー(&V)...", {}, page(&PageCommands::print_preview)},
        {"properties", "プロパティ(&R)", {}, page(&PageCommands::show_properties)},
        {"quit", "終了(&X)", {}, [this] { quit(); }},
        {"cut", "切り取り(&T)", {}, page(&PageCommands::cut), nullptr, false},
        {"copy", "コピー(&C)", {}, page(&PageCommands::copy)},
        {"paste", "貼り付け(&P)", {}, page(&PageCommands::paste), nullptr, false},
        {"select_all", "すべて選択(&A)", {}, page(&PageCommands::select_all)},
        {"tool_bar", "ツールバー(&T)", {}, [this] { toggle_tool_bar(); }},
        {"status_bar", "ステータスバー(&S)", {}, [this] { toggle_status_bar(); }},
        // The buttons wait for the page's history; the entries are enabled until then.
        {"back",
         "前に戻る(&B)",
         {{GDK_KEY_Left, kAlt}},
         pane(&BrowserPane::go_back),
         "戻る",
         true,
         false},
        {"forward",
         "次に進む(&F)",
         {{GDK_KEY_Right, kAlt}},
         pane(&BrowserPane::go_forward),
         "進む",
         true,
         false},
        {"home", "ホーム(&H)", {{GDK_KEY_Home, kAlt}}, pane(&BrowserPane::go_home), "ホーム"},
        // Escape belongs to whatever has the focus (a rename, the address box's list): the
        // browser pane takes it only while the page has the focus.
        {"stop",
         "中止(&P)",
         {{GDK_KEY_Escape, kNone, KeyUse::shown}},
         pane(&BrowserPane::stop),
         "中止"},
        // F5 refreshes whether or not a menu is open.
        {"refresh",
         "最新の情報に更新(&R)",
         {{GDK_KEY_F5, kNone, KeyUse::accelerator}},
         pane(&BrowserPane::refresh),
         "更新"},
        {"go", nullptr, {}, pane(&BrowserPane::go_to_address), "検索"},
        {"focus_address",
         nullptr,
         {{GDK_KEY_l, kCtrl}, {GDK_KEY_F6, kNone}},
         pane(&BrowserPane::focus_address_box)},
        {"text_size_largest", "最大(&G)", {}, text_size(4)},
        {"text_size_larger", "大(&L)", {}, text_size(3)},
        {"text_size_medium",
         "中(&M)",
         {{GDK_KEY_0, kCtrl}, {GDK_KEY_KP_0, kCtrl}},
         text_size(kMediumTextSize)},
        {"text_size_smaller", "小(&S)", {}, text_size(1)},
        {"text_size_smallest", "最小(&A)", {}, text_size(0)},
        {"larger_text",
         nullptr,
         {{GDK_KEY_plus, kCtrl}, {GDK_KEY_equal, kCtrl}, {GDK_KEY_KP_Add, kCtrl}},
         text_step(+1)},
        {"smaller_text",
         nullptr,
         {{GDK_KEY_minus, kCtrl}, {GDK_KEY_KP_Subtract, kCtrl}},
         text_step(-1)},
        {"hidden_files", "隠しファイルを表示する(&D)", {}, [this] { toggle_hidden_files(); }},
        {"edit_favorites", "お気に入りフォルダの編集(&E)...", {}, [this] { favorites_.edit(); }},
        {"about", "バージョン情報(&A)...", {}, [this] { show_about(); }},
    };
}

}  // namespace qm
