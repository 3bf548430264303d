#include "browser/engine/context/SandboxRuntimeFolder.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace qm {
namespace {

// The longest name the sandbox gives a socket of its own under the runtime folder is
// "/webkitgtk/a11y-proxy-XXXXXX"; the rest leaves room for a later engine's names.
constexpr std::size_t kSandboxSocketName = 40;

// What the engine makes in the runtime folder for itself: these stay in the short folder.
constexpr const char* kEngineOwn[] = {"webkitgtk", ".flatpak"};

constexpr const char* kPrefix = "quillmere-run-";

// Folders left by a run that did not end by itself (killed, or crashed): named by a process that
// is gone.
void remove_left_folders() {
    namespace fs = std::filesystem;
    std::error_code error;
    for (auto it = fs::directory_iterator("/tmp", error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kPrefix)) continue;
        const long pid = std::strtol(name.c_str() + std::strlen(kPrefix), nullptr, 10);
        const bool gone = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        GStatBuf status;
        if (!gone || g_lstat(it->path().c_str(), &status) != 0 || status.st_uid != ::getuid() ||
            !S_ISDIR(status.st_mode))
            continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

}  // namespace

bool runtime_folder_too_long(const std::string& folder) {
    return folder.size() + kSandboxSocketName >= sizeof(sockaddr_un::sun_path);
}

SandboxRuntimeFolder::SandboxRuntimeFolder() {
    const char* set = g_getenv("XDG_RUNTIME_DIR");
    // GLib takes the cache folder when none is set, and so does the sandbox.
    const std::string own = set && *set ? set : g_get_user_cache_dir();
    if (!runtime_folder_too_long(own)) return;
    remove_left_folders();
    // Under /tmp itself: a temporary folder named by TMPDIR may be as long. Named by this
    // process, so that a later run can tell it was left behind.
    std::string pattern = "/tmp/" + std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        problem_ = std::string("実行時フォルダのパスが長すぎるため、ページを表示できません。\n") +
                   own + "\n/tmp に代わりのフォルダを作れませんでした: " + std::strerror(errno);
        return;
    }
    path_ = pattern.c_str();
    namespace fs = std::filesystem;
    std::error_code error;
    if (set && *set) {
        for (auto it = fs::directory_iterator(own, error); !error && it != fs::directory_iterator();
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            bool engines = false;
            for (const char* kept : kEngineOwn) engines = engines || name == kept;
            std::error_code ignored;
            if (!engines) fs::create_symlink(it->path(), fs::path(path_) / name, ignored);
        }
    }
    g_setenv("XDG_RUNTIME_DIR", path_.c_str(), TRUE);
}

SandboxRuntimeFolder::~SandboxRuntimeFolder() {
    if (path_.empty()) return;
    // remove_all takes links away without following them.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace qm
