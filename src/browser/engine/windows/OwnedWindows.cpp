/*
 * Owns windows and destroys them once hidden: keep ties a window's hide signal to retire, which
 * queues it, and an idle callback empties the queue.
 */
#include "browser/engine/windows/OwnedWindows.h"

#include <glibmm/main.h>

#include <algorithm>

namespace qm {

OwnedWindows::~OwnedWindows() = default;

void OwnedWindows::keep(std::unique_ptr<Gtk::Window> window) {
    Gtk::Window* kept = window.get();
    kept->signal_hide().connect([this, kept] { retire(kept); });
    windows_.push_back(std::move(window));
}

// A window cannot be destroyed inside its own hide handler; it goes from an idle callback.
void OwnedWindows::retire(Gtk::Window* window) {
    retired_.push_back(window);
    // A callback already waiting will take this window too.
    if (!idle_) {
        idle_ = Glib::signal_idle().connect([this] {
            destroy_retired();
            return false;
        });
    }
}

void OwnedWindows::destroy_retired() {
    auto retired = std::move(retired_);
    retired_.clear();
    std::erase_if(windows_, [&](const std::unique_ptr<Gtk::Window>& window) {
        // A window shown again since it was queued stays; hiding it queues it anew.
        return std::find(retired.begin(), retired.end(), window.get()) != retired.end() &&
               !window->get_visible();
    });
}

}  // namespace qm
