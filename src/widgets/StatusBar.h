#pragma once

#include "base/Text.h"

#include <gtkmm.h>

#include <string>

namespace qm {

// A status bar in single-text mode: one text, which stays while the bar is hidden.
class StatusBar : public Gtk::Frame {
public:
    StatusBar() {
        set_shadow_type(Gtk::SHADOW_IN);
        get_style_context()->add_class("qm-statusbar");
        label_.set_xalign(0);
        label_.set_ellipsize(Pango::ELLIPSIZE_END);
        label_.set_single_line_mode(true);
        label_.set_margin_start(4);
        label_.set_margin_end(4);
        add(label_);
        get_accessible()->set_role(Atk::ROLE_STATUSBAR);
    }
    void set_simple_text(const std::string& text) {
        text_ = text;
        label_.set_text(display_text(text));
        get_accessible()->set_name(display_text(text));  // what a screen reader announces
    }
    const std::string& simple_text() const { return text_; }

private:
    Gtk::Label label_;
    std::string text_;
};

}  // namespace qm
