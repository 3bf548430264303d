// The pane's context menu: the engine's entries in Japanese, the download handler's, and the
// program's own, the find bar and the choice of encoding.
#include "base/Errors.h"
#include "browser/engine/ContextMenuLabels.h"
#include "browser/engine/WebKitBrowser.h"
#include "browser/engine/windows/DownloadHandler.h"

#include <webkit2/webkit2.h>

#include <array>
#include <string>

namespace qm {
namespace {

// Extends the engine's context menu each time it opens, with a find entry and a submenu of
// encodings. The menu items are new each time, while the two actions behind them are made once and
// kept in actions_. Picking an item activates its action, which calls open_find_bar(), or
// choose_encoding() with the string the item carries. The next menu reads chosen_encoding() to
// mark the current choice.
struct EncodingChoice {
    const char* encoding;  // "" for the one found in the file
    const char* label;
};

// The order here is the order in the submenu. Names are compared exactly with chosen_encoding(),
// so "shift_jis" would get no mark; the empty first entry matches when nothing was chosen by hand.
constexpr std::array kEncodings{
    EncodingChoice{"", "自動"},
    EncodingChoice{"SHIFT_JIS", "日本語 (Shift_JIS)"},
    EncodingChoice{"EUC-JP", "日本語 (EUC-JP)"},
    EncodingChoice{"ISO-2022-JP", "日本語 (ISO-2022-JP)"},
    EncodingChoice{"UTF-8", "Unicode (UTF-8)"},
    EncodingChoice{"UTF-16LE", "Unicode (UTF-16LE)"},
    EncodingChoice{"UTF-16BE", "Unicode (UTF-16BE)"},
    EncodingChoice{"WINDOWS-1252", "西欧 (Windows-1252)"},
    EncodingChoice{"ISO-8859-15", "西欧 (ISO-8859-15)"},
};

}  // namespace

bool WebKitBrowser::on_context_menu(WebKitContextMenu* menu, WebKitHitTestResult* hit) {
    // The labels are given while the menu holds only what the engine put there; the download
    // handler and our own entries follow.
    give_japanese_labels(menu, view_.get());
    downloads_->take_over_menu(menu, hit);
    return add_own_menu_entries(menu);
}

// The page's own menu gains the find bar and the choice of encoding.
bool WebKitBrowser::add_own_menu_entries(WebKitContextMenu* menu) {
    // Made for the first menu and reused by later ones; the handlers hold a bare pointer to this
    // browser.
    if (!actions_) {
        actions_ = GObjectRef<GSimpleActionGroup>::adopt(g_simple_action_group_new());
        GSimpleAction* find = g_simple_action_new("find", nullptr);
        g_signal_connect(find, "activate",
                         G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer self) {
                             guarded([&] { static_cast<WebKitBrowser*>(self)->open_find_bar(); });
                         }),
                         this);
        // The group takes its own reference, so the one from creation is given up right after.
        g_action_map_add_action(G_ACTION_MAP(actions_.get()), G_ACTION(find));
        g_object_unref(find);
        // The declared parameter type must match the string each encoding item carries, which the
        // handler reads without checking.
        GSimpleAction* encoding = g_simple_action_new("encoding", G_VARIANT_TYPE_STRING);
        g_signal_connect(encoding, "activate",
                         G_CALLBACK(+[](GSimpleAction*, GVariant* value, gpointer self) {
                             guarded([&] {
                                 static_cast<WebKitBrowser*>(self)->choose_encoding(
                                     g_variant_get_string(value, nullptr));
                             });
                         }),
                         this);
        g_action_map_add_action(G_ACTION_MAP(actions_.get()), G_ACTION(encoding));
        g_object_unref(encoding);
    }
    // The lookup lends the action without a new reference, so there is nothing to release.
    GAction* find = g_action_map_lookup_action(G_ACTION_MAP(actions_.get()), "find");
    GAction* encoding = g_action_map_lookup_action(G_ACTION_MAP(actions_.get()), "encoding");
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    webkit_context_menu_append(
        menu, webkit_context_menu_item_new_from_gaction(find, "ページ内を検索(_F)...", nullptr));
    WebKitContextMenu* encodings = webkit_context_menu_new();
    const std::string chosen = chosen_encoding();
    for (const EncodingChoice& choice : kEncodings) {
        // The mark is part of the label, as the action keeps no state. With "EUC-JP" chosen, that
        // row starts with the dot and the others with a wide space that keeps the names roughly
        // aligned.
        const std::string label =
            std::string(chosen == choice.encoding ? "● " : "　 ") + choice.label;
        webkit_context_menu_append(encodings, webkit_context_menu_item_new_from_gaction(
                                                  encoding, label.c_str(),
                                                  g_variant_new_string(choice.encoding)));
    }
    webkit_context_menu_append(menu,
                               webkit_context_menu_item_new_with_submenu("エンコード", encodings));
    // False lets the engine show the menu; true would suppress it.
    return false;
}

}  // namespace qm
