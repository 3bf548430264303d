#include "browser/engine/context/GraphicsDriver.h"

#include <dlfcn.h>
#include <glib.h>
#include <limits.h>

#include <thread>

namespace qm {

std::string graphics_driver_path() {
    // The library GLVND's vendor file names for Mesa. It stays loaded: the engine's EGL loads it
    // next anyway.
    void* egl = dlopen("libEGL_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!egl) return {};
    std::string folder;
    if (const char* chosen = g_getenv("LIBGL_DRIVERS_PATH"); chosen && *chosen) {
        folder = chosen;
        folder = folder.substr(0, folder.find(':'));
    } else {
        char origin[PATH_MAX] = {};
        if (dlinfo(egl, RTLD_DI_ORIGIN, origin) != 0) return {};
        folder = std::string(origin) + "/dri";
    }
    return folder + "/swrast_dri.so";
}

bool load_graphics_driver() {
    const std::string path = graphics_driver_path();
    return !path.empty() && dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL) != nullptr;
}

void start_loading_graphics_driver() {
    // Nothing waits for it: the engine's own loading takes over where this one is, and at the
    // end the C library finishes it before unloading anything.
    std::thread([] { load_graphics_driver(); }).detach();
}

}  // namespace qm
