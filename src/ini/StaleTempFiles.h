#pragma once
// A save killed between creating its temporary file and renaming it over the settings file
// leaves that temporary file behind. The next save clears such leftovers away.

#include <chrono>
#include <string>

namespace qm {

// The mkstemp template of the temporary file that a save of `path` writes first, beside it:
// a hidden name with this program's marker, "." + the file's name + ".quillmere-save-XXXXXX",
// so that no file a person names is ever taken for one.
std::string temp_file_template(const std::string& path);

// Whether the file name `candidate` is such a temporary file of the file named `name` (both
// names without folders), with the six letters or digits that mkstemp fills in.
bool is_temp_file_of(const std::string& name, const std::string& candidate);

// Removes the temporary files of `path` that this user owns and that were last written more
// than `age` ago: long enough that no save still running, in this program or another copy of
// it, can own them. Failures are ignored: clearing up never stands in the way of a save.
// Returns how many were removed.
int remove_stale_temp_files(const std::string& path, std::chrono::seconds age);

}  // namespace qm
