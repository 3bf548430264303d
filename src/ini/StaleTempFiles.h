#pragma once
// A save killed between creating its temporary file and renaming it over the settings file
// leaves that temporary file behind. The next save clears such leftovers away.

#include <chrono>
#include <string>

namespace qm {

// The temporary file beside `path` that a save writes first: `path` followed by "." and six
// letters or digits, as mkstemp fills them in.
bool is_temp_file_of(const std::string& path, const std::string& candidate);

// Removes the temporary files of `path` that this user owns and that were last written more
// than `age` ago: long enough that no save still running, in this program or another copy of
// it, can own them. Failures are ignored: clearing up never stands in the way of a save.
// Returns how many were removed.
int remove_stale_temp_files(const std::string& path, std::chrono::seconds age);

}  // namespace qm
