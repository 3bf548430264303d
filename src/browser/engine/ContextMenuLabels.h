#pragma once
// The engine's own entries of a page's context menu that its Japanese translation leaves in
// English, given Japanese labels.

#include <webkit2/webkit2.h>

#include <string>

namespace qm {

// The Japanese label for an engine entry labelled `english` (with its mnemonic, "_Back"), or
// empty where the engine's own translation is used.
std::string japanese_menu_label(const std::string& english);

// Relabels every engine entry of `menu` (of `view`) and its submenus that the engine leaves in
// English; each does what it did.
void give_japanese_labels(WebKitContextMenu* menu, WebKitWebView* view);

}  // namespace qm
