/*
 * Chooses where to start: the first argument if it exists, then the remembered folder, then the
 * documents folder, and "/" as the last resort.
 */
#include "app/StartLocation.h"

#include "platform/FileSystem.h"

#include <glib.h>

namespace qm {

StartLocation ResolveStartLocation(const std::vector<std::string>& args,
                                   const std::string& rememberedFolder,
                                   const std::function<std::string()>& documentsFolder) {
    if (!args.empty()) {
        const std::string& arg = args.front();
        if (DirectoryExists(arg)) return {arg, false};
        if (FileExists(arg)) return {arg, true};
    }
    if (!rememberedFolder.empty()) return {rememberedFolder, false};
    // Asked for only now, so the lookup is skipped whenever an earlier choice applies.
    std::string documents = documentsFolder();
    return {DirectoryExists(documents) ? documents : "/", false};
}

std::string DocumentsFolder() {
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    return dir ? dir : "";
}

}  // namespace qm
