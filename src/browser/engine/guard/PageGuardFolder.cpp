#include "browser/engine/guard/PageGuardFolder.h"

#include "base/FileSystem.h"
#include "base/GHandles.h"
#include "base/Text.h"

#include <glib.h>

#include <utility>
#include <vector>

namespace qm {
namespace {

bool is_inside(const std::string& path, const std::string& folder) {
    return !folder.empty() && path.size() > folder.size() &&
           path.compare(0, folder.size(), folder) == 0 &&
           (folder.back() == '/' || path[folder.size()] == '/');
}

// The folder above the one holding `path`: "/opt/q" for "/opt/q/bin/quillmere".
std::string prefix_of(const std::string& path) {
    std::string folder = path.substr(0, path.find_last_of('/') + 1);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) return {};
    return folder.substr(0, slash);
}

}  // namespace

ProgramPlaces running_program_places(std::string installed_folder, std::string build_folder) {
    GCharPtr program(g_file_read_link("/proc/self/exe", nullptr));
    ProgramPlaces places;
    places.executable = program ? program.get() : "";
    places.multiarch = QM_LIBRARY_ARCHITECTURE;
    places.installed_folder = std::move(installed_folder);
    places.build_dir = QM_BUILD_DIR;
    places.build_folder = std::move(build_folder);
    return places;
}

std::string find_program_folder(const ProgramPlaces& places, const std::string& below,
                                const std::string& module) {
    std::vector<std::string> candidates;
    // Beside the executable first: an installed tree or a copy of one, wherever it was put,
    // uses its own modules and never ones compiled in for another prefix.
    if (!places.executable.empty() && places.executable.front() == '/') {
        const std::string prefix = prefix_of(places.executable);
        candidates.push_back(prefix + "/lib/" + below);
        if (!places.multiarch.empty())
            candidates.push_back(prefix + "/lib/" + places.multiarch + "/" + below);
        // A program run from its build tree takes the modules built with it, not older ones
        // installed under the prefix.
        if (is_inside(places.executable, places.build_dir))
            candidates.push_back(places.build_folder);
    }
    candidates.push_back(places.installed_folder);
    for (const std::string& folder : candidates) {
        if (!folder.empty() && file_exists(join_path(folder, module))) return folder;
    }
    return {};
}

std::string find_page_guard_folder(const ProgramPlaces& places, const std::string& module) {
    return find_program_folder(places, "quillmere/web-extensions", module);
}

}  // namespace qm
