/*
 * Answers each question about a path by asking the system during the call, so an answer holds only
 * for that moment. The tests use stat, which looks through symbolic links, while link_target uses
 * lstat to see the links themselves. A failed call gives false, nothing or the path reached so
 * far.
 */
#include "base/FileSystem.h"

#include "base/Text.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace qm {

bool file_exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::uint64_t> regular_file_size(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool directory_exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool directory_writable(const std::string& dir) {
    std::string probe = join_path(dir, ".quillmere-probe-XXXXXX");
    // mkstemp writes the name it chose over the X's, so unlink below removes the very file created
    // here.
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string link_target(const std::string& path) {
    std::string current = path;
    for (int step = 0; step < 40; ++step) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // One byte more than lstat reported: a target that fills the whole buffer may have been
        // cut short, and the walk then stops at the link.
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size) + 1);
        ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return current;
        std::string next(buffer.data(), static_cast<std::size_t>(n));
        current = next.front() == '/' ? next : join_path(parent_folder(current), next);
    }
    return current;
}

}  // namespace qm
