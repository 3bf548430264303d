#pragma once
// File-system tests shared by every subsystem.

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

// True only for an existing regular file (a folder never passes).
bool file_exists(const std::string& path);
// The size of an existing regular file; nothing for a folder, a pipe or a device, whose size
// says nothing of what reading it gives.
std::optional<std::uint64_t> regular_file_size(const std::string& path);
// True only for an existing folder.
bool directory_exists(const std::string& path);
// Whether a file can be created in `dir`, tried for real (permission bits mean nothing to root).
bool directory_writable(const std::string& dir);
// The file that `path` finally names once symbolic links are followed (relative ones from the
// link's folder), existing or not; `path` itself when it is no link. A loop of links ends after
// 40 steps at the link reached.
std::string link_target(const std::string& path);

}  // namespace qm
