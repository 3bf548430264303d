/*
 * Ties a folder made by GLib to an object's lifetime; when the constructor throws, the destructor
 * never runs, so nothing is removed.
 */
#include "browser/engine/context/TempFolder.h"

#include "base/ErrorText.h"
#include "base/Errors.h"
#include "base/GHandles.h"

#include <glib.h>

#include <filesystem>

namespace qm {

TempFolder::TempFolder(const std::string& pattern) {
    GErrorPtr error;
    GCharPtr path(g_dir_make_tmp(pattern.c_str(), out_ptr(error)));
    if (!path)
        throw BrowserError("一時フォルダを作れませんでした: " +
                           error_line(error->domain, error->code, error->message));
    path_ = path.get();
}

TempFolder::~TempFolder() {
    // Receives a failed removal's error, since an exception leaving a destructor would end the
    // program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace qm
