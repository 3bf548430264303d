#include "browser/PageCommands.h"

#include "base/Errors.h"
#include "browser/TextSize.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qm {

const char* const PageCommands::kTextSizeCommands[] = {"text_size_smallest", "text_size_smaller",
                                                       "text_size_medium", "text_size_larger",
                                                       "text_size_largest"};

PageCommands::PageCommands(Commands& commands, Browser& browser)
    : commands_(commands), browser_(browser) {
    browser_.widget().add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
    browser_.widget().signal_scroll_event().connect(
        sigc::mem_fun(*this, &PageCommands::on_page_scroll), false);
}

// The engine carries the command out, with its own dialog where it has one.
void PageCommands::run(void (Browser::*command)(), bool needs_document) {
    quietly([&] {
        if (needs_document && !browser_.has_document()) return;
        (browser_.*command)();
    });
}

void PageCommands::save_as() { run(&Browser::save_as, true); }

void PageCommands::page_setup() { run(&Browser::page_setup, false); }

void PageCommands::print() { run(&Browser::print, true); }

void PageCommands::print_preview() { run(&Browser::print_preview, true); }

void PageCommands::show_properties() { run(&Browser::show_properties, true); }

void PageCommands::cut() { run(&Browser::cut, false); }

void PageCommands::copy() { run(&Browser::copy, false); }

void PageCommands::paste() { run(&Browser::paste, false); }

void PageCommands::select_all() { run(&Browser::select_all, false); }

void PageCommands::on_file_menu_show() {
    quietly([&] {
        bool present = browser_.has_document();
        for (const char* command : {"save_as", "page_setup", "print", "properties"})
            commands_.set_entry_enabled(command, present);
    });
}

void PageCommands::on_edit_menu_show() {
    // A failing query leaves every entry as it was.
    quietly([&] {
        bool present = browser_.has_document();
        EditingState state = present ? browser_.editing_state() : EditingState{};
        commands_.set_entry_enabled("cut", state.cut);
        commands_.set_entry_enabled("copy", state.copy);
        commands_.set_entry_enabled("paste", state.paste);
        commands_.set_entry_enabled("select_all", present);
    });
}

void PageCommands::on_text_size_menu_show() {
    std::optional<int> engine_size;
    quietly([&] {
        if (browser_.has_document()) engine_size = browser_.text_size();
    });
    // Marked here, not by GTK: the group starts with no entry marked, which a radio group
    // cannot do.
    const int marked = text_size_to_mark(engine_size);
    for (int size = 0; size < kTextSizeCount; ++size)
        commands_.set_checked(kTextSizeCommands[size], size == marked);
}

void PageCommands::step_text_size(int step) {
    quietly([&] {
        if (!browser_.has_document()) return;
        // Held at both ends: with five sizes numbered 0 to 4, size 4 and step +1 give 5, clamped
        // to 4. That equals the present size, so nothing is sent.
        int size = std::clamp(browser_.text_size() + step, 0, kTextSizeCount - 1);
        if (size != browser_.text_size()) browser_.set_text_size(size);
    });
}

void PageCommands::reset_text_size() {
    quietly([&] {
        if (browser_.has_document()) browser_.set_text_size(kMediumTextSize);
    });
}

// Ctrl with the wheel changes the text size instead of scrolling: away from the person is
// larger, as in other browsers.
bool PageCommands::on_page_scroll(GdkEventScroll* event) {
    // The mask leaves out Caps Lock and Num Lock, so they do not get in the way. Ctrl with Shift
    // or Alt does not match and scrolls as usual.
    if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return false;
    int step = 0;
    if (event->direction == GDK_SCROLL_UP) step = 1;
    if (event->direction == GDK_SCROLL_DOWN) step = -1;
    if (event->direction == GDK_SCROLL_SMOOTH) {
        // A touchpad sends many small steps; a size changes once a whole wheel step adds up.
        scroll_delta_ += event->delta_y;
        // A negative delta is upwards. Deltas of -0.4, -0.4 and -0.3 add up to -1.1, which gives
        // one step larger; the sum then starts again from 0 and the extra 0.1 is dropped. A single
        // delta of 3 is still one step.
        if (std::abs(scroll_delta_) >= 1) {
            step = scroll_delta_ < 0 ? 1 : -1;
            scroll_delta_ = 0;
        }
    }
    if (step != 0) step_text_size(step);
    // Also when no step was due: a Ctrl scroll still adding up must not scroll the page meanwhile.
    return true;
}

void PageCommands::choose_text_size(int size) {
    quietly([&] {
        if (browser_.has_document()) browser_.set_text_size(size);
    });
}

}  // namespace qm
