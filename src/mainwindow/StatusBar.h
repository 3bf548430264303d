#pragma once

#include "platform/DisplayText.h"

#include <gtkmm.h>

#include <string>

namespace qm {

// A status bar in single-text mode: one text, which stays while the bar is hidden.
class TStatusBar : public Gtk::Frame {
public:
    TStatusBar() {
        set_shadow_type(Gtk::SHADOW_IN);
        get_style_context()->add_class("qm-statusbar");
        FLabel.set_xalign(0);
        FLabel.set_ellipsize(Pango::ELLIPSIZE_END);
        FLabel.set_single_line_mode(true);
        FLabel.set_margin_start(4);
        FLabel.set_margin_end(4);
        add(FLabel);
    }
    void SetSimpleText(const std::string& text) {
        FText = text;
        FLabel.set_text(DisplayText(text));
    }
    const std::string& SimpleText() const { return FText; }

private:
    Gtk::Label FLabel;
    std::string FText;
};

}  // namespace qm
