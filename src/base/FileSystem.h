#pragma once
// File-system tests shared by every subsystem.

#include <string>

namespace qm {

// True only for an existing regular file (a folder never passes).
bool file_exists(const std::string& path);
// True only for an existing folder.
bool directory_exists(const std::string& path);
// Whether a file can be created in `dir`, tried for real (permission bits mean nothing to root).
bool directory_writable(const std::string& dir);

}  // namespace qm
