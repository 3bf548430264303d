#pragma once
// Reads a folder's items without blocking the main loop. A folder of a local file system is
// read straight from the kernel on a worker thread (see LocalFolder.h). Any other (network and
// FUSE mounts, /proc) is left to GIO: it enumerates on its worker thread in large batches; each
// batch is filtered and given its sort keys on a worker thread while GIO reads the next one,
// and the whole is merged and sorted on a worker thread at the end. The main loop only passes
// results along, so a slow or hung mount never holds up the window.

#include "folders/ItemKinds.h"
#include "folders/reading/FolderEntries.h"

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace qm {

struct FolderReadJob;

class FolderReader {
public:
    using Done = std::function<void(FolderListing)>;
    using Counted = std::function<void(std::size_t)>;
    // `gio` reads every folder through GIO, to compare the two readers.
    enum class ReadWith { fastest, gio };

    FolderReader() = default;
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // Starts reading `folder`, abandoning any read in progress. `done` runs once, from the
    // main loop, with the sorted items (an unreadable folder gives no items); never after
    // cancel() or the reader's end.
    // `first`, when given, may run once before `done` with a few of a large folder's items,
    // sorted among themselves, to show while the rest are read; after it, `counted` may run
    // with the number of items that the folder's names read so far promise, a larger number
    // each time, the last time with the number that all its names promise.
    void start(const std::string& folder, ItemKinds types, Done done,
               ReadWith with = ReadWith::fastest, Done first = nullptr, Counted counted = nullptr);
    // Reads the present state of some items of `folder` (see read_folder_items), with the
    // same promise about `done`.
    void start_items(const std::string& folder, std::set<std::string> names, ItemKinds types,
                     Done done);
    // Reads with `read` on a worker instead (the tree's reading of subfolders, which a test may
    // slow down); what it throws gives an unreadable folder. The same promise about `done`.
    using Read = std::function<FolderListing()>;
    void start_with(Read read, Done done);
    // For a read started with start_with: waits up to `wait` for it to end and, if it did, runs
    // `done` now rather than from the main loop. True when `done` has run.
    bool finish_within(std::chrono::milliseconds wait);
    void cancel();
    bool busy() const { return job_ != nullptr; }

    // Items asked of GIO per batch.
    static constexpr int kBatchSize = 2000;

private:
    std::shared_ptr<FolderReadJob> job_;
};

}  // namespace qm
