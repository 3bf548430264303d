#pragma once
// The standard message box: a symbol, a text and a row of buttons, modal to its parent window.

#include <gtkmm/box.h>
#include <gtkmm/dialog.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class MsgKind { Warning, Error, Confirmation };
enum class MsgButtons { OK, YesNo };
enum class MsgResult { OK, Yes, No };

class TMessageDialog : public Gtk::Dialog {
public:
    // A lone carriage return in `text` is a line break. `parent` may be null.
    TMessageDialog(Gtk::Window* parent, std::string_view text, MsgKind kind, MsgButtons buttons);

    // Shows the box centred on its parent and waits for an answer. Escape and the title bar's
    // close give the last button (No, or the lone OK).
    MsgResult Run();

    MsgKind Kind() const { return kind_; }
    Glib::ustring Text() const { return text_.get_text(); }
    const std::string& IconName() const { return iconName_; }
    // Left to right.
    const std::vector<Gtk::Button*>& Buttons() const { return buttons_; }

private:
    MsgKind kind_;
    MsgButtons buttonSet_;
    std::string iconName_;
    Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 12};
    Gtk::Image symbol_;
    Gtk::Label text_;
    std::vector<Gtk::Button*> buttons_;
};

// Shows a message box and returns the button that answered it.
MsgResult MessageDlg(Gtk::Window* parent, std::string_view text, MsgKind kind, MsgButtons buttons);

// For tests: called with every message box once it is shown, in place of a person. The hook
// reads the box and presses one of its buttons. An empty hook lets boxes run normally.
void SetMessageDlgHook(std::function<void(TMessageDialog&)> hook);

}  // namespace qm
