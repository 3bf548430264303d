#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qm {

struct StartLocation {
    std::string path;
    bool is_file = false;  // turns the file list's enabled state on
};

// The folder or file shown first: the first argument when it names an existing folder or file,
// else the remembered folder, else the Documents folder, else the home folder, else "/". The
// argument is used exactly as written; a relative one is tested against the current directory.
StartLocation resolve_start_location(const std::vector<std::string>& args,
                                     const std::string& remembered_folder,
                                     const std::function<std::string()>& documents_folder,
                                     const std::string& home);

// The user's Documents folder, or "" when the system names none.
std::string documents_folder();

// The user's home folder as the system names it.
std::string home_folder();

}  // namespace qm
