/*
 * Converts captions to GTK mnemonic text and keeps separators in step with the visible entries.
 * Visibility is computed afresh on each call, so the separator rule must be applied again after
 * entries are shown or hidden.
 */
#include "widgets/MenuRules.h"

namespace qm {

std::string mnemonic_caption(const std::string& caption) {
    std::string text;
    // For example, "&File_A && B" becomes "_File__A & B".
    for (std::size_t i = 0; i < caption.size(); ++i) {
        char c = caption[i];
        if (c == '&') {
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
    auto isSeparator = [](Gtk::Widget* w) { return dynamic_cast<Gtk::SeparatorMenuItem*>(w); };
    bool entryBefore = false;  // a shown entry since the last shown separator
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!isSeparator(items[i])) {
            entryBefore = entryBefore || items[i]->get_visible();
            continue;
        }
        bool entryAfter = false;
        for (std::size_t j = i + 1; j < items.size() && !entryAfter; ++j) {
            entryAfter = !isSeparator(items[j]) && items[j]->get_visible();
        }
        bool show = entryBefore && entryAfter;
        items[i]->set_visible(show);
        // Of two separators in a row between shown entries, the first is shown and clears this, so
        // the second is hidden.
        if (show) entryBefore = false;
    }
}

}  // namespace qm
