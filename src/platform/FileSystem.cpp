/*
 * Small path helpers over POSIX calls; an empty path counts as neither a file nor a directory.
 */
#include "platform/FileSystem.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

bool FileExists(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts as a file and a dangling
    // link does not.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DirectoryWritable(const std::string& dir) {
    std::string probe = JoinPath(dir, ".quillmere-probe-XXXXXX");
    // Creating a real file tests what permission bits alone cannot show, such as a read-only
    // mount; mkstemp writes the unique name into probe, which unlink then uses.
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

}  // namespace qm
