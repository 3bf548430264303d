/*
 * Turns an errno value into readable text, with one shared wording for EACCES and EPERM.
 */
#include "folders/FolderAccess.h"

#include <glib.h>

#include <cerrno>

namespace qm {

std::string folder_error_text(int error) {
    if (error == EACCES || error == EPERM) return "アクセスが拒否されました";
    return g_strerror(error);
}

}  // namespace qm
