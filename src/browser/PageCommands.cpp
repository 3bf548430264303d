/*
 * Connects the page menus, the print button and Ctrl with the wheel to the engine. Commands chosen
 * by a person pass through run(), which checks for a document where one is needed and drops engine
 * failures. As a menu opens, its handler asks the engine for the present state and sets the
 * entries from it, so no copy of that state is kept here. Text sizes are plain indexes into
 * text_size_items, shared by the submenu, the stepping and the marking. The one value kept between
 * events is the sum of small scroll movements.
 */
#include "browser/PageCommands.h"

#include "base/Errors.h"
#include "browser/TextSize.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qm {

PageCommands::PageCommands(const PageCommandsWidgets& widgets, Browser& browser)
    : widgets_(widgets), browser_(browser) {
    widgets_.file_menu.signal_show().connect(
        sigc::mem_fun(*this, &PageCommands::on_file_menu_show));
    widgets_.edit_menu.signal_show().connect(
        sigc::mem_fun(*this, &PageCommands::on_edit_menu_show));
    widgets_.text_size_menu.signal_show().connect(
        sigc::mem_fun(*this, &PageCommands::on_text_size_menu_show));

    // The pairs hold references, so the handlers are connected to the window's own items.
    const std::pair<Gtk::MenuItem&, void (PageCommands::*)()> commands[] = {
        {widgets_.save_as_item, &PageCommands::save_as},
        {widgets_.page_setup_item, &PageCommands::page_setup},
        {widgets_.print_item, &PageCommands::print},
        {widgets_.print_preview_item, &PageCommands::print_preview},
        {widgets_.properties_item, &PageCommands::show_properties},
        {widgets_.cut_item, &PageCommands::cut},
        {widgets_.copy_item, &PageCommands::copy},
        {widgets_.paste_item, &PageCommands::paste},
        {widgets_.select_all_item, &PageCommands::select_all},
    };
    for (auto& [item, command] : commands) {
        item.signal_activate().connect(sigc::mem_fun(*this, command));
    }
    widgets_.print_button.signal_clicked().connect(sigc::mem_fun(*this, &PageCommands::print));

    // GDK delivers scroll events to a widget only if its event mask asks for them; the smooth kind
    // brings the fractional deltas that on_page_scroll adds up.
    browser_.widget().add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
    // `false` puts this handler before the widget's own, so a Ctrl scroll can be stopped before
    // the page moves.
    browser_.widget().signal_scroll_event().connect(
        sigc::mem_fun(*this, &PageCommands::on_page_scroll), false);

    // One handler serves the whole group; the bound pointer tells it which entry was chosen.
    for (CheckMenuItem* entry : widgets_.text_size_items) {
        entry->Click.connect(
            sigc::bind(sigc::mem_fun(*this, &PageCommands::on_text_size_item_activate), entry));
    }
}

// The engine carries the command out, with its own dialog where it has one.
void PageCommands::run(void (Browser::*command)(), bool needsDocument) {
    // The document check is inside quietly() as well, so a failure in the query is dropped like
    // one in the command.
    quietly([&] {
        if (needsDocument && !browser_.has_document()) return;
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
        for (Gtk::MenuItem* item : {&widgets_.save_as_item, &widgets_.page_setup_item,
                                    &widgets_.print_item, &widgets_.properties_item}) {
            item->set_sensitive(present);
        }
    });
}

void PageCommands::on_edit_menu_show() {
    // A failing query leaves every entry as it was.
    quietly([&] {
        bool present = browser_.has_document();
        // Both queries come before the first set_sensitive(), which is what keeps the entries
        // unchanged on a failure. Without a document a default EditingState is used and the engine
        // is not asked.
        EditingState state = present ? browser_.editing_state() : EditingState{};
        widgets_.cut_item.set_sensitive(state.cut);
        widgets_.copy_item.set_sensitive(state.copy);
        widgets_.paste_item.set_sensitive(state.paste);
        widgets_.select_all_item.set_sensitive(present);
    });
}

void PageCommands::on_text_size_menu_show() {
    // Stays empty without a document or when the query fails; text_size_to_mark() then chooses the
    // entry by itself. Its result is used as an index, so it must lie within text_size_items.
    std::optional<int> engineSize;
    quietly([&] {
        if (browser_.has_document()) engineSize = browser_.text_size();
    });
    // Marked here, not by GTK: the group starts with no entry marked, which a radio group
    // cannot do.
    CheckMenuItem* marked = widgets_.text_size_items[text_size_to_mark(engineSize)];
    for (CheckMenuItem* entry : widgets_.text_size_items) entry->set_checked(entry == marked);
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

void PageCommands::on_text_size_item_activate(Gtk::MenuItem* sender) {
    quietly([&] {
        if (!browser_.has_document()) return;
        // Kept when `sender` is none of the entries; otherwise the entry's index replaces it.
        int size = kFallbackTextSize;
        for (std::size_t i = 0; i < widgets_.text_size_items.size(); ++i) {
            if (widgets_.text_size_items[i] == sender) size = static_cast<int>(i);
        }
        browser_.set_text_size(size);
    });
}

}  // namespace qm
