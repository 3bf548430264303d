#pragma once
// Runs the GTK main loop in tests until a condition holds or a time bound passes.

#include <glib.h>

#include <chrono>
#include <functional>

namespace qmtest {

// Iterates the default main context until `done()` is true; false when `timeout` passed first.
inline bool run_until(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    return true;
}

// Lets pending events (layout, idle handlers) run for a moment.
inline void drain(std::chrono::milliseconds time = std::chrono::milliseconds(50)) {
    run_until([] { return false; }, time);
}

}  // namespace qmtest
