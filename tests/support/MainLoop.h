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

// Runs what the main loop has ready (layout, idle handlers) until nothing more is, within
// `timeout`: for a test's end, where no event of its own comes after the last one it caused.
inline bool run_pending(std::chrono::milliseconds timeout = std::chrono::seconds(2)) {
    return run_until([] { return !g_main_context_pending(nullptr); }, timeout);
}

// Lets pending events (layout, idle handlers) run for a moment.
inline void drain(std::chrono::milliseconds time = std::chrono::milliseconds(50)) {
    run_until([] { return false; }, time);
}

}  // namespace qmtest
