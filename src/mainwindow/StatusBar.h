#pragma once

#include "platform/DisplayText.h"

#include <gtkmm.h>

#include <string>

namespace qm {

// A status bar in single-text mode: one text, which stays while the bar is hidden.
class TStatusBar : public Gtk::Statusbar {
public:
    void SetSimpleText(const std::string& text) {
        FText = text;
        remove_all_messages();
        push(DisplayText(text));
    }
    const std::string& SimpleText() const { return FText; }

private:
    std::string FText;
};

}  // namespace qm
