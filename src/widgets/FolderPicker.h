#pragma once
// The system's folder picker.

#include <glibmm/ustring.h>

#include <optional>
#include <string>

namespace Gtk {
class Window;
}

namespace qm {

// Asks for a local folder, modal to `owner`. The chosen path, or nothing when cancelled.
std::optional<std::string> pick_folder(Gtk::Window& owner, const Glib::ustring& title);

}  // namespace qm
