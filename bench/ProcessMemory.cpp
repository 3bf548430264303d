/*
 * Reads per-process figures from text files under /proc, and sums proportional memory over a
 * process and its descendants. The memory queries share one line scanner, and the tree walk rests
 * on a parent lookup made for each numeric /proc entry. Nothing is cached, so every call reads the
 * current state, and processes may end between two reads.
 */
#include "ProcessMemory.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace qmbench {
namespace {

// The number after `key` in a "Key:   123 kB" line of a /proc file.
std::optional<long> ki_b_field(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The key must start the line and carries its colon, so "Pss:" does not match "Pss_Anon:".
        if (line.rfind(key, 0) != 0) continue;
        std::istringstream fields(line.substr(key.size()));
        long value = 0;
        if (fields >> value) return value;
    }
    // A file that cannot be opened ends here too, like a missing key.
    return std::nullopt;
}

// The parent of a process, from /proc/<pid>/stat; the name before it may hold spaces and ')'.
std::optional<pid_t> parent_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // Searching from the end handles names with parentheses: "12 (a) b) S 7" leaves " S 7", giving
    // state S and parent 7.
    auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent) return parent;
    return std::nullopt;
}

}  // namespace

std::optional<long> peak_resident_ki_b(pid_t pid) {
    return ki_b_field("/proc/" + std::to_string(pid) + "/status", "VmHWM:");
}

std::vector<pid_t> process_tree(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        pid_t pid = static_cast<pid_t>(std::stol(name));
        // A process that ended since the listing has no readable parent and is left out.
        if (auto parent = parent_of(pid)) children.emplace(*parent, pid);
    }
    std::vector<pid_t> tree{root};
    // The vector is both result and queue: children appended here are visited later. Indexing
    // stays valid when push_back reallocates, where an iterator would not.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        auto [first, last] = children.equal_range(tree[i]);
        for (auto it = first; it != last; ++it) tree.push_back(it->second);
    }
    return tree;
}

std::optional<long> proportional_ki_b(pid_t pid) {
    return ki_b_field("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss:");
}

std::optional<long> tree_proportional_ki_b(pid_t root) {
    long total = 0;
    for (pid_t pid : process_tree(root)) {
        const std::string dir = "/proc/" + std::to_string(pid);
        auto pss = ki_b_field(dir + "/smaps_rollup", "Pss:");
        if (pss) {
            total += *pss;
            continue;
        }
        // One that has ended (gone, or a zombie with no memory) costs nothing; one that runs
        // but cannot be read would leave the sum short.
        if (ki_b_field(dir + "/status", "VmSize:")) return std::nullopt;
    }
    return total;
}

std::optional<long> private_ki_b(pid_t pid) {
    const std::string rollup = "/proc/" + std::to_string(pid) + "/smaps_rollup";
    auto clean = ki_b_field(rollup, "Private_Clean:");
    auto dirty = ki_b_field(rollup, "Private_Dirty:");
    // Both parts are required, so a partial sum is never returned as the total.
    if (!clean || !dirty) return std::nullopt;
    return *clean + *dirty;
}

std::optional<long> private_dirty_ki_b(pid_t pid) {
    return ki_b_field("/proc/" + std::to_string(pid) + "/smaps_rollup", "Private_Dirty:");
}

std::string process_name(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace qmbench
