#pragma once
// How the process's allocator is set up before anything else runs.

namespace qm {

// Small blocks freed go straight back to the allocator's bins, merged with their neighbours,
// instead of onto its fast lists. A large folder's rows are let go on a worker, a million or so
// small blocks at once; on the fast lists, the next large allocation of the window's thread
// then merges them all in one go, which held the window up to a third of a second.
void return_small_frees_at_once();

}  // namespace qm
