#pragma once
// The engine loads the system's GL driver the first time its settings are made, even though it
// composites in software: some 40 ms of dynamic linking on the main thread, right before the
// first page can start. Loading the same file beforehand on a thread of its own, while the
// window is built, leaves the engine a loaded library to take.

#include <string>

namespace qm {

// The GL driver file the engine's EGL will load: Mesa's, from the folder Mesa takes its drivers
// from (every Mesa driver is one file under several names). Empty when Mesa's EGL is missing.
std::string graphics_driver_path();

// Loads that driver into the process; false when there is none or it cannot be loaded.
bool load_graphics_driver();

// load_graphics_driver() on a thread of its own; for the start, once the display is open.
void start_loading_graphics_driver();

}  // namespace qm
