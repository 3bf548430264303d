#pragma once
// The processor time a process and everything it started have used, read from /proc.

#include "ProcessMemory.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace qmbench {

// User and system time of the process and its descendants that still run, in seconds.
inline double tree_cpu_seconds(pid_t root) {
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (pid_t pid : process_tree(root)) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat;
        std::getline(in, stat);
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        // After the name: state, then fields 4 to 13, then utime and stime.
        std::istringstream rest(stat.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 13; ++i) rest >> field;
        long user = 0, system = 0;
        if (rest >> user >> system) total += (user + system) / tick;
    }
    return total;
}

}  // namespace qmbench
