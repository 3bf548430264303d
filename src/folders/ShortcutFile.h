#pragma once
// Internet-shortcut files: the address they name, and whether it is safe to follow.

#include <cstddef>
#include <string>

namespace qm {

// The largest Internet shortcut read; a larger file of that kind is shown as the file itself.
inline constexpr std::size_t kMaxShortcutBytes = 64 * 1024;

// The address of a shortcut file: key "BASEURL" in section "DEFAULT", else key "URL" in
// section "InternetShortcut"; empty when the file gives none, cannot be read or is larger than
// kMaxShortcutBytes.
std::string read_shortcut_base_url(const std::string& file);

// The address a shortcut may lead to, normalised as a URL parser reads it (outer spaces and
// control characters removed, tabs and line breaks removed inside), or empty when it must
// not be followed: only http, https, ftp and file addresses, absolute paths and about:blank
// are, a file address only on this machine. A shortcut is outside input, and the engine would
// run a javascript: address inside the page shown.
std::string safe_shortcut_address(const std::string& address);

// Whether a path's extension is ".url", ignoring the case of the letters A to Z only.
bool is_shortcut_file(const std::string& path);

// What the browser pane loads for a chosen item: the safe address of an Internet shortcut,
// else the item itself.
std::string preview_address(const std::string& item_path);

}  // namespace qm
