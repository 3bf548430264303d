#pragma once
// One start of a benchmark subject, a fresh process: the time from just before it is spawned
// to its "first-document" line, and its memory at that moment.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qmbench {

struct RunResult {
    double seconds = 0;                  // spawn to first document
    std::optional<double> frameSeconds;  // spawn to the window's first drawing
    long peakKiB = 0;                    // VmHWM of the subject's own process
    std::optional<long> treePssKiB;      // PSS of it and its descendants, when readable
};

struct RunRequest {
    std::string program;
    std::vector<std::string> environment;  // NAME=value, the whole environment
    std::string logPath;                   // the subject's standard error
    std::chrono::seconds timeout{60};
};

// Spawns, measures, then closes the subject's input and waits for it and everything it started
// to end, so the next run starts on a quiet machine. Throws std::runtime_error on a failure.
RunResult run_once(const RunRequest& request);

// Lets the runner wait for the engine's processes, which are orphaned when the subject ends.
void adopt_orphans();

}  // namespace qmbench
