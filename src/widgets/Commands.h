#pragma once
// The window's commands, each declared once with its menu caption, its keys, its tool tip, what
// it does and whether it can be chosen: the menu entries, tool buttons and keys bound to a
// command take all of these from it. Each command is also an action of that name, which the
// window adds to its own ("win.print"), so that GTK and the desktop reach it by name.

#include "widgets/MenuRules.h"

#include <giomm/simpleactiongroup.h>
#include <gtkmm/accelgroup.h>
#include <gtkmm/button.h>
#include <gtkmm/menuitem.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qm {

// How a key reaches its command.
enum class KeyUse {
    window,       // the window answers it before the widget with the focus does
    accelerator,  // bound on the menu entry, so that it works while a menu is open too
    shown,        // only shown beside the entry: the widget with the focus answers it
};

struct CommandKey {
    guint key;
    Gdk::ModifierType modifiers;
    KeyUse use = KeyUse::window;
};

struct Command {
    std::string name;
    const char* caption = nullptr;  // with "&" access keys; null: no menu entry
    std::vector<CommandKey> keys;   // the first one is shown beside the entry
    std::function<void()> run;
    const char* hint = nullptr;  // a tool button's tip and accessible name
    // As built; later the part whose state a command follows sets it.
    bool entry_enabled = true;
    bool button_enabled = true;
};

class Commands {
public:
    explicit Commands(std::vector<Command> commands);
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;

    // The entry takes the command's caption, shown key and state, and runs it when chosen
    // whatever state it was left in. A check entry's mark stays the program's to set.
    void bind(const std::string& name, Gtk::MenuItem& entry);
    void bind(const std::string& name, CheckMenuItem& entry);
    void bind(const std::string& name, Gtk::Button& button);

    void run(const std::string& name) const;
    // Every entry and button of the command, and its action.
    void set_enabled(const std::string& name, bool enabled);
    // The menu entries only: their state is set as their menu opens.
    void set_entry_enabled(const std::string& name, bool enabled);
    bool checked(const std::string& name) const;
    void set_checked(const std::string& name, bool checked);

    // Runs the command whose window key this is; false when none has it. Shift is not compared
    // for a key that types a character, as some keyboards need it for "+".
    bool answer_key(guint keyval, guint modifiers) const;

    Glib::RefPtr<Gio::SimpleActionGroup> actions() const { return actions_; }
    Glib::RefPtr<Gtk::AccelGroup> accelerators() const { return accelerators_; }

private:
    struct Bound {
        Command command;
        Glib::RefPtr<Gio::SimpleAction> action;
        std::vector<Gtk::MenuItem*> entries;
        std::vector<CheckMenuItem*> check_entries;
        std::vector<Gtk::Button*> buttons;
    };
    Bound& find(const std::string& name);
    const Bound& find(const std::string& name) const;

    std::map<std::string, Bound> commands_;
    Glib::RefPtr<Gio::SimpleActionGroup> actions_ = Gio::SimpleActionGroup::create();
    Glib::RefPtr<Gtk::AccelGroup> accelerators_ = Gtk::AccelGroup::create();
};

}  // namespace qm
