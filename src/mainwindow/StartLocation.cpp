/*
 * Picks what is shown first by trying candidates in a fixed order and returning at the first that
 * fits, with a flag that tells a file from a folder.
 */
#include "mainwindow/StartLocation.h"

#include "base/FileSystem.h"

#include <glib.h>

namespace qm {

StartLocation resolve_start_location(const std::vector<std::string>& args,
                                     const std::string& remembered_folder,
                                     const std::function<std::string()>& documents_folder,
                                     const std::string& home) {
    if (!args.empty()) {
        const std::string& arg = args.front();
        if (directory_exists(arg)) return {arg, false};
        if (file_exists(arg)) return {arg, true};
    }
    if (!remembered_folder.empty()) return {remembered_folder, false};
    // Asked for only here, so the lookup is skipped when the argument or the remembered folder has
    // decided.
    std::string documents = documents_folder();
    if (!documents.empty() && directory_exists(documents)) return {documents, false};
    if (!home.empty() && directory_exists(home)) return {home, false};
    return {"/", false};
}

std::string documents_folder() {
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    // GLib gives null when no such folder is set, and a std::string must not be built from null.
    return dir ? dir : "";
}

}  // namespace qm

namespace qm {

std::string home_folder() { return g_get_home_dir(); }

}  // namespace qm
