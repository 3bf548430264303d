#include "base/FileSystem.h"

#include "base/Text.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

bool file_exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directory_exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool directory_writable(const std::string& dir) {
    std::string probe = join_path(dir, ".quillmere-probe-XXXXXX");
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace qm
