/*
 * Keeps one record per command name, so that menu entries, buttons, GTK actions and window keys
 * all lead to the same stored function. The constructor fills the map and makes the actions;
 * widgets are bound by name afterwards and take their texts and starting state from the record.
 * Their handlers hold only the name and look the record up when they fire, while state changes go
 * from the record to the widgets listed in it.
 */
#include "widgets/Commands.h"

#include "base/Errors.h"

#include <atkmm/object.h>
#include <gtkmm/accellabel.h>

namespace qm {

Commands::Commands(std::vector<Command> commands) {
    for (Command& command : commands) {
        // Copied before the move below takes the command's own string. A repeated name reuses the
        // same map record, so the later command replaces the earlier one.
        const std::string name = command.name;
        Bound& bound = commands_[name];
        bound.command = std::move(command);
        bound.action = Gio::SimpleAction::create(name);
        bound.action->signal_activate().connect(
            [this, name](const Glib::VariantBase&) { run(name); });
        actions_->add_action(bound.action);
    }
}

// An unknown name throws std::out_of_range, in the callers too.
Commands::Bound& Commands::find(const std::string& name) { return commands_.at(name); }

const Commands::Bound& Commands::find(const std::string& name) const { return commands_.at(name); }

void Commands::bind(const std::string& name, Gtk::MenuItem& entry) {
    Bound& bound = find(name);
    const Command& command = bound.command;
    if (command.caption) {
        entry.set_label(mnemonic_caption(command.caption));
        entry.set_use_underline(true);
    }
    if (!command.keys.empty()) {
        const CommandKey& key = command.keys.front();
        // Shown without being bound there, unless it must work while a menu is open: the
        // window's own key handler runs the command whatever state the entry was left in.
        if (key.use == KeyUse::accelerator)
            entry.add_accelerator("activate", accelerators_, key.key, key.modifiers,
                                  Gtk::ACCEL_VISIBLE);
        else if (auto* label = dynamic_cast<Gtk::AccelLabel*>(entry.get_child()))
            label->set_accel(key.key, key.modifiers);
    }
    entry.set_sensitive(command.entry_enabled);
    // The pointer is not owned: the entry must outlive every later state change made through this
    // object.
    bound.entries.push_back(&entry);
    // Setting a check entry's mark activates it, so a handler here would run the command whenever
    // the program sets the mark; signal_chosen() serves those entries instead.
    if (!dynamic_cast<CheckMenuItem*>(&entry))
        entry.signal_activate().connect([this, name] { run(name); });
}

void Commands::bind(const std::string& name, CheckMenuItem& entry) {
    // The cast picks the plain-entry overload; without it this function would call itself without
    // end.
    bind(name, static_cast<Gtk::MenuItem&>(entry));
    find(name).check_entries.push_back(&entry);
    entry.signal_chosen().connect([this, name] { run(name); });
}

void Commands::bind(const std::string& name, Gtk::Button& button) {
    Bound& bound = find(name);
    if (bound.command.hint) {
        button.set_tooltip_text(bound.command.hint);
        button.get_accessible()->set_name(bound.command.hint);  // a picture alone says nothing
    }
    button.set_sensitive(bound.command.button_enabled);
    bound.buttons.push_back(&button);
    button.signal_clicked().connect([this, name] { run(name); });
}

void Commands::run(const std::string& name) const {
    const Command& command = find(name).command;
    if (command.run) command.run();
}

void Commands::set_enabled(const std::string& name, bool enabled) {
    Bound& bound = find(name);
    for (Gtk::MenuItem* entry : bound.entries) entry->set_sensitive(enabled);
    for (Gtk::Button* button : bound.buttons) button->set_sensitive(enabled);
    bound.action->set_enabled(enabled);
}

void Commands::set_entry_enabled(const std::string& name, bool enabled) {
    for (Gtk::MenuItem* entry : find(name).entries) entry->set_sensitive(enabled);
}

bool Commands::checked(const std::string& name) const {
    const Bound& bound = find(name);
    return !bound.check_entries.empty() && bound.check_entries.front()->checked();
}

void Commands::set_checked(const std::string& name, bool checked) {
    for (CheckMenuItem* entry : find(name).check_entries) entry->set_checked(checked);
}

bool Commands::answer_key(guint keyval, guint modifiers) const {
    for (const auto& [name, bound] : commands_) {
        for (const CommandKey& key : bound.command.keys) {
            if (key.use != KeyUse::window) continue;
            guint compared = modifiers;
            // With Ctrl and "+" declared, Ctrl+Shift and "+" loses its Shift bit and matches. F5
            // types no character, so Shift+F5 does not match a plain F5. A typing key must
            // therefore be declared without Shift, and the caller must pass no lock bits, as the
            // comparison is exact.
            if (gdk_keyval_to_unicode(key.key) != 0) compared &= ~GDK_SHIFT_MASK;
            if (key.key != keyval || compared != static_cast<guint>(key.modifiers)) continue;
            guarded(bound.command.run);
            return true;
        }
    }
    return false;
}

}  // namespace qm
