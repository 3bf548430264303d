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

// Whether `exeDir` is where an installed program lies: under /usr or /opt, or the folder this
// build installs its program in (`installedBinDir`), rather than a folder of the copy's own.
bool is_installed_program_dir(const std::string& exeDir, const std::string& installedBinDir);

// An installed program keeps every user's settings, root's too, in `userConfigDir`/quillmere:
// a file beside it would be shared by all and outlive the package. A copy in a folder of its
// own keeps them beside the executable in `exeDir` when this user can save them there: an
// existing file that this user can replace, or a new one in a folder this user can write.
// Otherwise the file in `userConfigDir`/quillmere, starting from the one beside the executable
// if that exists (left by an administrator's run, or owned by another user).
SettingsLocation settings_location_for(const std::string& exeDir, const std::string& userConfigDir,
                                       const std::string& installedBinDir);

// Makes the per-user folder when the location lies there, and a per-user file from its starting
// point when it has none yet. Returns the file to read and save; that is the starting point
// itself only when no per-user file can be made.
std::string prepare_settings_file(const SettingsLocation& location);

// The folder of the running executable.
std::string executable_dir();

// The folder this build installs its program in.
std::string installed_bin_dir();

// The prepared settings file for the running executable and the user's configuration folder.
std::string settings_file_path();

}  // namespace qm
