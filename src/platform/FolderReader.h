#pragma once
// Reads a folder's items without blocking the main loop: GIO enumerates on its worker thread
// in large batches; each batch is filtered and given its sort keys on a worker thread while
// GIO reads the next one, and the whole is merged and sorted on a worker thread at the end.
// The main loop only passes batches along.

#include "platform/FolderEntries.h"
#include "platform/ShellObjectTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace qm {

struct TFolderReadJob;

class TFolderReader {
public:
    using TDone = std::function<void(TFolderListing)>;

    TFolderReader() = default;
    ~TFolderReader();
    TFolderReader(const TFolderReader&) = delete;
    TFolderReader& operator=(const TFolderReader&) = delete;

    // Starts reading `folder`, abandoning any read in progress. `done` runs once, from the
    // main loop, with the sorted items (an unreadable folder gives no items); never after
    // Cancel() or the reader's end.
    void Start(const std::string& folder, TShellObjectTypes types, TDone done);
    void Cancel();
    bool Busy() const { return job_ != nullptr; }

    // Items asked of GIO per batch.
    static constexpr int kBatchSize = 2000;

private:
    std::shared_ptr<TFolderReadJob> job_;
};

}  // namespace qm
