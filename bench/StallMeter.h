#pragma once
// How long the main loop was kept from running, for the benchmarks' stall goals.

#include "base/GHandles.h"

#include <glib.h>

#include <algorithm>
#include <chrono>

namespace qmbench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Records the longest gap between runs of a high-priority 1 ms timeout: how long the main
// loop was kept from running.
class StallMeter {
public:
    StallMeter() : source_(g_timeout_add_full(G_PRIORITY_HIGH, 1, on_tick, this, nullptr)) {}
    void reset() {
        last_ = Clock::now();
        longest_ = {};
    }
    double longest() const { return seconds(longest_); }

private:
    static gboolean on_tick(gpointer self) {
        auto* meter = static_cast<StallMeter*>(self);
        auto now = Clock::now();
        meter->longest_ = std::max(meter->longest_, now - meter->last_);
        meter->last_ = now;
        return G_SOURCE_CONTINUE;
    }
    qm::SourceId source_;
    Clock::time_point last_ = Clock::now();
    Clock::duration longest_{};
};

}  // namespace qmbench
