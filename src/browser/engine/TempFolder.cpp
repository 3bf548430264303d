/*
 * Makes a uniquely named temporary folder from a pattern and deletes it with all its contents when
 * the object is destroyed.
 */
#include "browser/engine/TempFolder.h"

#include "base/Errors.h"

#include <glib.h>

#include <filesystem>

namespace qm {

TempFolder::TempFolder(const std::string& pattern) {
    GError* error = nullptr;
    gchar* path = g_dir_make_tmp(pattern.c_str(), &error);
    if (!path) {
        std::string message = error->message;
        g_error_free(error);
        throw BrowserError("cannot make a temporary folder: " + message);
    }
    path_ = path;
    g_free(path);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace qm
