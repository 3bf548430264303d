/*
 * Builds a message box from a kind, which picks title and icon, and a button set, which picks the
 * buttons and the default one. The constructor lays everything out without showing the window;
 * ask() then runs it modally and turns GTK's response into an answer. Text is normalised first, so
 * that line breaks and foreign bytes can be displayed.
 */
#include "widgets/MessageDialog.h"

#include "base/Errors.h"
#include "base/GHandles.h"
#include "base/Text.h"
#include "widgets/Icons.h"
#include "widgets/Modal.h"

namespace qm {
namespace {

const char* title_for(MessageKind kind) {
    switch (kind) {
    case MessageKind::warning: return "警告";
    case MessageKind::error: return "エラー";
    case MessageKind::confirmation: return "確認";
    }
    return "";
}

const char* icon_for(MessageKind kind) {
    switch (kind) {
    case MessageKind::warning: return "dialog-warning";
    case MessageKind::error: return "dialog-error";
    case MessageKind::confirmation: return "dialog-question";
    }
    return "";
}

// Line breaks as GTK shows them, and text that is not UTF-8 (a file name in another charset)
// made showable rather than dropped.
Glib::ustring shown_text(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A carriage return before a line feed is dropped, as the line feed already breaks the
        // line; any other becomes a line feed. "a\r\nb\rc" thus gives three lines.
        if (text[i] != '\r') {
            lines += text[i];
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            lines += '\n';
        }
    }
    return display_text(lines);
}

}  // namespace

MessageDialog::MessageDialog(Gtk::Window* parent, std::string_view text, MessageKind kind,
                             MessageButtons buttons)
    : Gtk::Dialog(title_for(kind), true),
      kind_(kind),
      button_set_(buttons),
      icon_name_(icon_for(kind)) {
    // ask() reads the parent back from here, so it is not stored separately.
    if (parent) set_transient_for(*parent);
    set_resizable(false);
    set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);

    symbol_.set(named_icon(icon_name_), Gtk::ICON_SIZE_DIALOG);
    symbol_.set_valign(Gtk::ALIGN_START);
    text_.set_text(shown_text(text));
    text_.set_xalign(0);
    text_.set_line_wrap(true);
    // Breaks inside a word when it must, so that a long path without spaces cannot stretch the box
    // past the 80-character limit set below.
    text_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    text_.set_max_width_chars(80);
    row_.set_border_width(12);
    row_.pack_start(symbol_, Gtk::PACK_SHRINK);
    row_.pack_start(text_, Gtk::PACK_EXPAND_WIDGET);
    get_content_area()->pack_start(row_, Gtk::PACK_EXPAND_WIDGET);
    // Shows the contents only; the dialog itself stays hidden until ask().
    row_.show_all();

    if (buttons == MessageButtons::ok) {
        buttons_.push_back(add_button("OK", Gtk::RESPONSE_OK));
        set_default_response(Gtk::RESPONSE_OK);
    } else {
        buttons_.push_back(add_button("はい(_Y)", Gtk::RESPONSE_YES));
        // The button added last must be the one that refuses, since closing the box counts as
        // pressing it.
        buttons_.push_back(add_button("いいえ(_N)", Gtk::RESPONSE_NO));
        set_default_response(Gtk::RESPONSE_YES);
    }
}

MessageAnswer MessageDialog::ask() {
    switch (run_modal(*this, get_transient_for())) {
    case Gtk::RESPONSE_OK: return MessageAnswer::ok;
    case Gtk::RESPONSE_YES: return MessageAnswer::yes;
    case Gtk::RESPONSE_NO: return MessageAnswer::no;
    // Reached when the box is closed or hidden without a button, so a question left unanswered is
    // never taken as a yes.
    default: return button_set_ == MessageButtons::ok ? MessageAnswer::ok : MessageAnswer::no;
    }
}

MessageAnswer run_message_dialog(Gtk::Window* parent, std::string_view text, MessageKind kind,
                                 MessageButtons buttons) {
    // Lives on the stack: the box is destroyed as soon as the answer is returned.
    MessageDialog dialog(parent, text, kind, buttons);
    return dialog.ask();
}

}  // namespace qm
