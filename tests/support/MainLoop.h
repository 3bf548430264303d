#pragma once
// Runs the GTK main loop in tests until a condition holds or a time bound passes.

#include <glib.h>

#include <chrono>
#include <functional>

namespace qmtest {

// Iterates the default main context until `done()` is true; false when `timeout` passed first.
// The loop waits for its next event, as the program's does, so that a message from another
// process (AT-SPI, the engine, a file monitor) is handled as it arrives; a beat each millisecond
// looks again at conditions that another thread changes.
inline bool run_until(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The lowest priority: a beat always due would keep redraws and idle handlers from running.
    const guint beat = g_timeout_add_full(
        G_PRIORITY_LOW, 1, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr,
        nullptr);
    bool held = true;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            held = false;
            break;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(beat);
    return held;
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
