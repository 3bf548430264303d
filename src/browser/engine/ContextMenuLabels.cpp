#include "browser/engine/ContextMenuLabels.h"

#include <gtk/gtk.h>

#include <array>
#include <utility>

namespace qm {
namespace {

// The engine's labels, as its own sources spell them, that come out in English under a
// Japanese locale. Keyed on the label rather than the action, since one action (the media
// controls, full screen) changes its label with the state.
constexpr std::array<std::pair<const char*, const char*>, 22> kLabels{{
    {"_Back", "戻る(_B)"},
    {"_Forward", "進む(_F)"},
    {"_Stop", "中止(_S)"},
    {"_Reload", "再読み込み(_R)"},
    {"_Copy", "コピー(_C)"},
    {"Cu_t", "切り取り(_T)"},
    {"_Paste", "貼り付け(_P)"},
    {"_Delete", "削除(_D)"},
    {"Select _All", "すべて選択(_A)"},
    {"_Bold", "太字(_B)"},
    {"_Italic", "斜体(_I)"},
    {"_Underline", "下線(_U)"},
    {"_Show Media Controls", "メディアのコントロールを表示(_S)"},
    {"_Hide Media Controls", "メディアのコントロールを隠す(_H)"},
    {"Switch Video to _Fullscreen", "ビデオを全画面表示(_F)"},
    {"_Loop", "繰り返し再生(_L)"},
    {"Copy Video Link Location", "ビデオのアドレスをコピー"},
    {"Copy Audio Link Location", "オーディオのアドレスをコピー"},
    {"Paste As Plain Text", "テキストとして貼り付け"},
    {"_Unmute", "ミュートを解除(_U)"},
    {"_Play", "再生(_P)"},
    {"Insert _Emoji", "絵文字を挿入(_E)"},
}};

struct ControlCharacter {
    const char* english;  // as the engine's Japanese translation has it
    const char* label;
    const char* character;
};

// The entries that insert a control character are translated into the characters' English
// names. The engine's own entries cannot be relabelled and keep their action, so ours insert
// the character themselves.
constexpr std::array<ControlCharacter, 10> kControlCharacters{{
    {"LRM (Left-to-right mark)(_L)", "LRM 左から右への記号(_L)", "\u200E"},
    {"RLM (Right-to-left mark)(_R)", "RLM 右から左への記号(_R)", "\u200F"},
    {"LRE (Left-to-right embedding)(_E)", "LRE 左から右への埋め込み(_E)", "\u202A"},
    {"RLE (Right-to-left embedding)(_M)", "RLE 右から左への埋め込み(_M)", "\u202B"},
    {"LRO (Left-to-right override)(_O)", "LRO 左から右への上書き(_O)", "\u202D"},
    {"RLO (Right-to-left override)(_V)", "RLO 右から左への上書き(_V)", "\u202E"},
    {"PDF (Pop directional formatting)(_P)", "PDF 方向指定の終了(_P)", "\u202C"},
    {"ZWS (Zero width space)(_Z)", "ZWS ゼロ幅スペース(_Z)", "\u200B"},
    {"ZWJ (Zero width joiner)(_J)", "ZWJ ゼロ幅接合子(_J)", "\u200D"},
    {"ZWNJ (Zero width non-joiner)(_N)", "ZWNJ ゼロ幅非接合子(_N)", "\u200C"},
}};

const ControlCharacter* control_character(const std::string& english) {
    for (const ControlCharacter& entry : kControlCharacters)
        if (english == entry.english) return &entry;
    return nullptr;
}

void insert_text(GSimpleAction*, GVariant* text, gpointer view) {
    webkit_web_view_execute_editing_command_with_argument(WEBKIT_WEB_VIEW(view), "InsertText",
                                                          g_variant_get_string(text, nullptr));
}

std::string label_of(WebKitContextMenuItem* item) {
    // The item's label is reachable only through its GtkAction, deprecated but still the one
    // place WebKitGTK 4.1 keeps it.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkAction* action = webkit_context_menu_item_get_action(item);
    const gchar* label = action ? gtk_action_get_label(action) : nullptr;
    G_GNUC_END_IGNORE_DEPRECATIONS
    return label ? label : "";
}

}  // namespace

std::string japanese_menu_label(const std::string& english) {
    for (const auto& [from, to] : kLabels)
        if (english == from) return to;
    return {};
}

void give_japanese_labels(WebKitContextMenu* menu, WebKitWebView* view) {
    guint position = 0;
    for (GList* node = webkit_context_menu_get_items(menu); node; ++position) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
        node = node->next;
        if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item)) {
            give_japanese_labels(submenu, view);
            continue;
        }
        const WebKitContextMenuAction stock = webkit_context_menu_item_get_stock_action(item);
        if (stock == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION ||
            webkit_context_menu_item_is_separator(item))
            continue;
        const std::string english = label_of(item);
        WebKitContextMenuItem* relabelled = nullptr;
        if (stock == WEBKIT_CONTEXT_MENU_ACTION_CUSTOM) {
            const ControlCharacter* control = control_character(english);
            if (!control) continue;
            GSimpleAction* insert = g_simple_action_new("qm-insert-text", G_VARIANT_TYPE_STRING);
            g_signal_connect_object(insert, "activate", G_CALLBACK(insert_text), view,
                                    GConnectFlags(0));
            relabelled = webkit_context_menu_item_new_from_gaction(
                G_ACTION(insert), control->label, g_variant_new_string(control->character));
            g_object_unref(insert);
        } else {
            const std::string label = japanese_menu_label(english);
            if (label.empty()) continue;
            relabelled =
                webkit_context_menu_item_new_from_stock_action_with_label(stock, label.c_str());
        }
        webkit_context_menu_remove(menu, item);
        webkit_context_menu_insert(menu, relabelled, static_cast<gint>(position));
    }
}

}  // namespace qm
