#include "settings/SettingsPath.h"

#include "base/FileSystem.h"
#include "base/Text.h"
#include "ini/IniFile.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace qm {
namespace {

// Whether a save by this user can replace `path`: the file it finally names (through links)
// can be written, and so can its folder, where the save's temporary file is made.
bool can_save(const std::string& path) {
    const std::string target = link_target(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && ::access(target.c_str(), W_OK) != 0) return false;
    return directory_writable(parent_folder(target));
}

// `path` is `folder` or lies inside it; both are absolute and without "." or ".." parts.
bool lies_in(const std::string& path, const std::string& folder) {
    return path == folder || (g_str_has_prefix(path.c_str(), folder.c_str()) &&
                              path.size() > folder.size() && path[folder.size()] == '/');
}

}  // namespace

bool is_installed_program_dir(const std::string& exeDir, const std::string& installedBinDir) {
    // /usr/local lies under /usr; /opt holds a folder per installed program.
    for (const char* prefix : {"/usr", "/opt"})
        if (lies_in(exeDir, prefix)) return true;
    return !installedBinDir.empty() && exeDir == installedBinDir;
}

SettingsLocation settings_location_for(const std::string& exeDir, const std::string& userConfigDir,
                                       const std::string& installedBinDir) {
    const std::string beside = join_path(exeDir, kSettingsFileName);
    const std::string perUser = join_path(join_path(userConfigDir, "quillmere"), kSettingsFileName);
    if (is_installed_program_dir(exeDir, installedBinDir)) return {perUser, ""};
    struct stat st {};
    if (::lstat(beside.c_str(), &st) == 0) {
        if (can_save(beside)) return {beside, ""};
        return {perUser, beside};
    }
    if (directory_writable(exeDir)) return {beside, ""};
    return {perUser, ""};
}

std::string prepare_settings_file(const SettingsLocation& location) {
    const std::string folder = parent_folder(location.path);
    struct stat st {};
    if (location.starting_point.empty()) {
        if (::stat(folder.c_str(), &st) != 0) g_mkdir_with_parents(folder.c_str(), 0700);
        return location.path;
    }
    if (::lstat(location.path.c_str(), &st) == 0) return location.path;
    try {
        g_mkdir_with_parents(folder.c_str(), 0700);
        IniFile seed(location.starting_point);
        seed.update_file_as(location.path);
        return location.path;
    } catch (const IniFileError&) {
        // A starting point that cannot be read gives an empty start; a per-user folder that
        // cannot be written leaves only the shared file to read.
        return directory_writable(folder) ? location.path : location.starting_point;
    }
}

std::string executable_dir() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return ".";
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return parent_folder(std::string(buffer.data(), static_cast<std::size_t>(n)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string installed_bin_dir() { return QM_INSTALLED_BIN_DIR; }

std::string settings_file_path() {
    return prepare_settings_file(
        settings_location_for(executable_dir(), g_get_user_config_dir(), installed_bin_dir()));
}

}  // namespace qm
