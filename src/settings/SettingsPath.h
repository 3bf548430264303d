#pragma once

#include <string>

namespace qm {

inline constexpr const char* kSettingsFileName = "Quillmere.ini";

// The settings file beside the executable in `exeDir`; when that folder cannot be written and
// holds no such file (an installed program), the file in `userConfigDir`/quillmere instead.
std::string settings_file_path_for(const std::string& exeDir, const std::string& userConfigDir);

// The folder of the running executable.
std::string executable_dir();

// settings_file_path_for with the running executable and the user's configuration folder; the
// per-user folder is created when it is chosen.
std::string settings_file_path();

}  // namespace qm
