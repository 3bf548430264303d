#pragma once
// Runs modal dialogs, and lets tests see and answer them without a person: a hook installed
// by a test is called with each dialog once it is on the screen.

#include <gtkmm.h>

#include <functional>

namespace qm {

using ModalHook = std::function<void(Gtk::Dialog&)>;

// Installs (or, with an empty function, removes) the hook; returns the previous one.
ModalHook set_modal_hook(ModalHook hook);

// Runs `dialog` modally and returns its response.
int run_modal(Gtk::Dialog& dialog);

}  // namespace qm
