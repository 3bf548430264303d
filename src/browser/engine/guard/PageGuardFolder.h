#pragma once
// Where the program finds the modules of its own: the engine, and the page guard it loads into
// the engine's web process. Display-free, so that the choice can be tried on folders made for a
// test.

#include <string>

namespace qm {

// The places a module may lie, as the running program knows them.
struct ProgramPlaces {
    std::string executable;        // the running program's file, links resolved
    std::string multiarch;         // the platform's library folder name ("x86_64-linux-gnu"), or ""
    std::string installed_folder;  // the folder named when the program was built for its prefix
    std::string build_dir;         // the build tree the program was made in
    std::string build_folder;      // the module's folder in that tree
};

// The running program's places: its executable, the platform's folder name and its build tree;
// the caller names the installed and the build tree's folder of the module it looks for.
ProgramPlaces running_program_places(std::string installed_folder, std::string build_folder);

// The first folder that holds `module`: <prefix>/lib/<below> and then
// <prefix>/lib/<multiarch>/<below>, the prefix being the folder above the executable's; then the
// build tree's folder, only while the executable lies in that tree; then the installed folder.
// "" when none holds it.
std::string find_program_folder(const ProgramPlaces& places, const std::string& below,
                                const std::string& module);

// The page guard's folder (below "quillmere/web-extensions"); "" leaves the program no guard to
// load.
std::string find_page_guard_folder(const ProgramPlaces& places, const std::string& module);

}  // namespace qm
