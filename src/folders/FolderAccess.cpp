#include "folders/FolderAccess.h"

#include <glib.h>

#include <cerrno>
#include <dirent.h>

namespace qm {

std::string folder_error_text(int error) {
    if (error == EACCES || error == EPERM) return "アクセスが拒否されました";
    return g_strerror(error);
}

std::string folder_unreadable_reason(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return folder_error_text(errno);
    closedir(dir);
    return {};
}

}  // namespace qm
