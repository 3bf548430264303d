#pragma once
// The one way the program runs a window modally: message boxes, the About box and the
// favourites editor alike. Tests see and answer each such window through one hook.

#include <gtkmm/window.h>

#include <functional>

namespace qm {

// Called with each modal window once it is on the screen, in place of a person. An empty hook
// lets windows run normally. Returns the hook it replaces.
using ModalHook = std::function<void(Gtk::Window&)>;
ModalHook set_modal_hook(ModalHook hook);

// Shows `window` modal to `owner` and waits until it answers or is hidden. It stands where the
// person last left it, the first time centred over the owner (or the screen, without one). A
// Gtk::Dialog answers with its response; any other window through end_modal(). A window
// hidden without an answer gives Gtk::RESPONSE_NONE.
int run_modal(Gtk::Window& window, Gtk::Window* owner);

// Ends the modal run of `window` with `response`; does nothing when it does not run.
void end_modal(Gtk::Window& window, int response);

// True while run_modal runs `window`: its answer is then the hook's to give.
bool runs_modal(GtkWindow* window);

}  // namespace qm
