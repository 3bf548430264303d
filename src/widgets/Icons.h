#pragma once
// Pictures by freedesktop icon name.

#include <giomm/icon.h>

#include <string>

namespace qm {

// The named icon, falling back to its symbolic form for themes that ship only that.
Glib::RefPtr<const Gio::Icon> named_icon(const std::string& name);

}  // namespace qm
