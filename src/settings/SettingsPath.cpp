#include "settings/SettingsPath.h"

#include "base/FileSystem.h"
#include "base/Text.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace qm {

std::string settings_file_path_for(const std::string& exeDir, const std::string& userConfigDir) {
    std::string beside = join_path(exeDir, kSettingsFileName);
    struct stat st {};
    if (::lstat(beside.c_str(), &st) == 0 || directory_writable(exeDir)) return beside;
    return join_path(join_path(userConfigDir, "quillmere"), kSettingsFileName);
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

std::string settings_file_path() {
    std::string exeDir = executable_dir();
    std::string configDir = g_get_user_config_dir();
    std::string path = settings_file_path_for(exeDir, configDir);
    if (path != join_path(exeDir, kSettingsFileName)) {
        g_mkdir_with_parents(join_path(configDir, "quillmere").c_str(), 0700);
    }
    return path;
}

}  // namespace qm
