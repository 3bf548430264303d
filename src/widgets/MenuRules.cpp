/*
 * Translates menu captions into GTK's mnemonic syntax and decides which separators of a menu are
 * shown, judging entries by their own visible flag.
 */
#include "widgets/MenuRules.h"

namespace qm {

std::string mnemonic_caption(const std::string& caption) {
    std::string text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        char c = caption[i];
        if (c == '&') {
            // The second "&" is skipped so that it does not start an access key: "&Save && e_xit"
            // becomes "_Save & e__xit".
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                text += '&';
                ++i;
            } else {
                text += '_';
            }
        } else if (c == '_') {
            text += "__";
        } else {
            text += c;
        }
    }
    return text;
}

void apply_separator_rule(Gtk::Menu& menu) {
    std::vector<Gtk::Widget*> items = menu.get_children();
    auto is_separator = [](Gtk::Widget* w) { return dynamic_cast<Gtk::SeparatorMenuItem*>(w); };
    bool entry_before = false;  // a shown entry since the last shown separator
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!is_separator(items[i])) {
            entry_before = entry_before || items[i]->get_visible();
            continue;
        }
        bool entry_after = false;
        for (std::size_t j = i + 1; j < items.size() && !entry_after; ++j) {
            entry_after = !is_separator(items[j]) && items[j]->get_visible();
        }
        bool show = entry_before && entry_after;
        items[i]->set_visible(show);
        // Only a shown separator starts a new group. With entry, separator, hidden entry,
        // separator, entry, the first separator stays and the second is hidden.
        if (show) entry_before = false;
    }
}

}  // namespace qm
