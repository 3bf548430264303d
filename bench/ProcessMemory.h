#pragma once
// Memory of a running process, read from /proc.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace qmbench {

// The process's peak resident memory so far (VmHWM), in KiB.
std::optional<long> peak_resident_ki_b(pid_t pid);

// The process and every process started under it (the engine's web and network processes and
// their sandbox helpers).
std::vector<pid_t> process_tree(pid_t root);

// The proportional set size (PSS) of the process alone, in KiB.
std::optional<long> proportional_ki_b(pid_t pid);

// The proportional set size (PSS) of the process and its descendants, in KiB: shared pages
// counted once across them, so the sum is what the tree costs the machine.
std::optional<long> tree_proportional_ki_b(pid_t root);

// The process's private memory (Private_Clean + Private_Dirty), in KiB: what it alone holds.
std::optional<long> private_ki_b(pid_t pid);
// Its Private_Dirty alone, in KiB: what it wrote. The clean private pages are mostly of shared
// libraries that no other process maps at the moment, so they come and go with other programs.
std::optional<long> private_dirty_ki_b(pid_t pid);

// The process's name as the kernel keeps it (its first 15 bytes), or "" once it has gone.
std::string process_name(pid_t pid);

}  // namespace qmbench
