#pragma once
// The page for a file of no bytes, which would otherwise be a blank pane that cannot be told
// from a load that failed.

#include <string>

namespace qm {

// A short Japanese page naming the empty file at `path` (its own bytes, not necessarily UTF-8)
// and its folder.
std::string empty_file_page(const std::string& path);

}  // namespace qm
