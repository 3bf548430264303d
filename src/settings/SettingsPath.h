#pragma once

#include <string>

namespace qm {

inline constexpr const char* kSettingsFileName = "Quillmere.ini";

// Where this user's settings are read and saved, and the shared file that a per-user file
// starts from when it does not exist yet (empty when there is none).
struct SettingsLocation {
    std::string path;
    std::string starting_point;
    bool operator==(const SettingsLocation&) const = default;
};

// The settings file beside the executable in `exeDir` when this user can save it there: an
// existing one that this user can replace, or a new one in a folder this user can write.
// Otherwise the file in `userConfigDir`/quillmere, starting from the one beside the executable
// if that exists (left by an administrator's run, or owned by another user).
SettingsLocation settings_location_for(const std::string& exeDir, const std::string& userConfigDir);

// Makes the per-user folder when the location lies there, and a per-user file from its starting
// point when it has none yet. Returns the file to read and save; that is the starting point
// itself only when no per-user file can be made.
std::string prepare_settings_file(const SettingsLocation& location);

// The folder of the running executable.
std::string executable_dir();

// The prepared settings file for the running executable and the user's configuration folder.
std::string settings_file_path();

}  // namespace qm
