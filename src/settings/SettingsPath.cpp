#include "settings/SettingsPath.h"

#include "platform/FileSystem.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace qm {

std::string SettingsFilePathFor(const std::string& exeDir, const std::string& userConfigDir) {
    std::string beside = JoinPath(exeDir, kSettingsFileName);
    struct stat st {};
    if (::lstat(beside.c_str(), &st) == 0 || DirectoryWritable(exeDir)) return beside;
    return JoinPath(JoinPath(userConfigDir, "quillmere"), kSettingsFileName);
}

std::string ExecutableDir() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return ".";
        if (static_cast<std::size_t>(n) < buffer.size()) {
            std::string exe(buffer.data(), static_cast<std::size_t>(n));
            auto slash = exe.rfind('/');
            if (slash == std::string::npos) return ".";
            return slash == 0 ? "/" : exe.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string SettingsFilePath() {
    std::string exeDir = ExecutableDir();
    std::string configDir = g_get_user_config_dir();
    std::string path = SettingsFilePathFor(exeDir, configDir);
    if (path != JoinPath(exeDir, kSettingsFileName)) {
        g_mkdir_with_parents(JoinPath(configDir, "quillmere").c_str(), 0700);
    }
    return path;
}

}  // namespace qm
