#pragma once
// The engine's sandbox makes the sockets of its D-Bus proxies under the runtime folder
// (XDG_RUNTIME_DIR), and a socket's path holds at most 107 bytes: under a longer folder the
// engine cannot start its pages and ends the program. Such a folder is swapped for a short one
// of the program's own while it runs.

#include <string>

namespace qm {

// Whether sockets the sandbox makes under `folder` would not fit a socket's path.
bool runtime_folder_too_long(const std::string& folder);

class SandboxRuntimeFolder {
public:
    // Made before anything reads the runtime folder (GLib keeps the first answer): when the
    // process's own is too long, a new folder under /tmp, readable by us alone, takes its place,
    // holding a link to each thing in it (the session bus, the sound server...).
    SandboxRuntimeFolder();
    // Removes the folder made, never what its links lead to.
    ~SandboxRuntimeFolder();
    SandboxRuntimeFolder(const SandboxRuntimeFolder&) = delete;
    SandboxRuntimeFolder& operator=(const SandboxRuntimeFolder&) = delete;

    // The folder made; empty when the process's own was kept.
    const std::string& path() const { return path_; }
    // Why pages cannot be shown, for a message box; empty when they can.
    const std::string& problem() const { return problem_; }

private:
    std::string path_;
    std::string problem_;
};

}  // namespace qm
