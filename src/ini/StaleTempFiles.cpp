/*
 * Names the temporary files used for saving and clears away those that an interrupted save left
 * behind. Creation and cleanup share one marker and suffix length, so the cleanup recognises just
 * the names the template can produce.
 */
#include "ini/StaleTempFiles.h"

#include "base/Text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string_view>

namespace qm {
namespace {

constexpr std::string_view kTempMarker = ".quillmere-save-";
constexpr std::size_t kTempSuffix = 6;  // mkstemp's XXXXXX

bool is_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

// For "conf/app.ini" the result is "conf/.app.ini", the marker and six X's: hidden, and in the
// same folder as the file.
std::string temp_file_template(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + "." + path.substr(name) + std::string(kTempMarker) +
           std::string(kTempSuffix, 'X');
}

bool is_temp_file_of(const std::string& name, const std::string& candidate) {
    const std::string prefix = "." + name + std::string(kTempMarker);
    // The exact length is required, so a longer name that merely begins alike does not match.
    if (name.empty() || candidate.size() != prefix.size() + kTempSuffix) return false;
    if (candidate.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < candidate.size(); ++i)
        if (!is_alnum(candidate[i])) return false;
    return true;
}

int remove_stale_temp_files(const std::string& path, std::chrono::seconds age) {
    const std::string folder = parent_folder(path);
    const std::string name = path.substr(path.rfind('/') + 1);  // all of it without a "/"
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return 0;
    const std::time_t before = std::time(nullptr) - static_cast<std::time_t>(age.count());
    int removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!is_temp_file_of(name, entry->d_name)) continue;
        struct stat st {};
        // Links are not followed, so a symbolic link is judged as itself and then skipped as no
        // regular file.
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Only this user's files last modified before the cutoff go; a younger one may belong to a
        // save still running.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_mtime >= before) continue;
        if (::unlinkat(::dirfd(dir.get()), entry->d_name, 0) == 0) ++removed;
    }
    return removed;
}

}  // namespace qm
