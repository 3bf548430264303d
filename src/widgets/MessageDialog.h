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

enum class MessageKind { warning, error, confirmation };
enum class MessageButtons { ok, yes_no };
enum class MessageAnswer { ok, yes, no };

class MessageDialog : public Gtk::Dialog {
public:
    // A lone carriage return in `text` is a line break. `parent` may be null.
    MessageDialog(Gtk::Window* parent, std::string_view text, MessageKind kind,
                  MessageButtons buttons);

    // Shows the box centred on its parent and waits for an answer. Escape and the title bar's
    // close give the last button (No, or the lone OK).
    MessageAnswer ask();

    MessageKind kind() const { return kind_; }
    Glib::ustring text() const { return text_.get_text(); }
    const std::string& icon_name() const { return icon_name_; }
    // left to right.
    const std::vector<Gtk::Button*>& buttons() const { return buttons_; }

private:
    MessageKind kind_;
    MessageButtons button_set_;
    std::string icon_name_;
    Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 12};
    Gtk::Image symbol_;
    Gtk::Label text_;
    std::vector<Gtk::Button*> buttons_;
};

// Shows a message box and returns the button that answered it.
MessageAnswer run_message_dialog(Gtk::Window* parent, std::string_view text, MessageKind kind,
                                 MessageButtons buttons);

}  // namespace qm
