#pragma once
// The system's folder picker.

#include <glibmm/ustring.h>

#include <optional>
#include <string>

namespace Gtk {
class Window;
}

namespace qm {

// Asks for a local folder, modal to `owner`, starting in `start` where that is a folder (the
// toolkit's own start, its recent files, offers nothing a folder can be picked from). The chosen
// path, or nothing when cancelled.
std::optional<std::string> pick_folder(Gtk::Window& owner, const Glib::ustring& title,
                                       const std::string& start = "");

}  // namespace qm
