#pragma once
// Reading a folder of a local file system straight from the kernel: names in large batches
// from the directory stream, then one statx per entry asking only for the type, size and
// modification time, the content type guessed from the name as GIO's fast content type is.
// GIO's per-file objects cost most of its time; this gives the same entries without them.
// For a worker thread: it blocks on the disk.

#include "base/GHandles.h"
#include "folders/ItemKinds.h"
#include "folders/reading/FolderEntries.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace qm {

// Whether `folder` lies on a file system known to be local (a disk, tmpfs, an overlay): those
// are read here; network, FUSE and virtual ones (smb mounts, /proc) are left to GIO.
bool is_local_file_system(const std::string& folder);

// Reads and sorts a folder's entries of the wanted kinds. Sets `readable` false and `error` to
// the errno when the folder itself cannot be opened. Entries that vanish between the listing
// and their status are left out. Stops early, with what it has, once `stop` is set. For a
// large folder, `first` (when set) is given the first few thousand entries read, sorted among
// themselves, as soon as they are read: enough to show at once; with them, how many entries
// the names read so far promise (see FolderListing::expected_entries). After `first`,
// `counted` (when set) is given how many entries the names read so far promise, every few
// thousand names and once more when all are read: the last count is the whole folder's.
FolderListing read_local_folder(const std::string& folder, ItemKinds types,
                                const std::atomic<bool>& stop,
                                const std::function<void(FolderListing)>& first = nullptr,
                                const std::function<void(std::size_t)>& counted = nullptr);

// Entries handed to `first`.
inline constexpr std::size_t kFirstEntries = 2000;

// Threads that read one folder: by default one per core that the reading thread may run on (its
// affinity mask), at most four. A test or the benchmark sets another number; 0 goes back to the
// default.
void set_folder_reading_threads(std::size_t threads);
std::size_t folder_reading_threads();

// Whether a folder of a local file system holds a subfolder as the tree counts them (hidden ones
// and links to folders included), reading only up to the first; unknown when it cannot be read.
std::optional<bool> has_local_subfolders(const std::string& folder);

// The present state of some of a folder's items, by name: those that exist and are wanted, in
// no particular order, their sort keys kept. Any file system.
FolderListing read_folder_items(const std::string& folder, const std::set<std::string>& names,
                                ItemKinds types);

// What one directory entry becomes, read relative to the open folder `folder_fd`; `d_type` is
// the entry's type from the directory stream (DT_UNKNOWN when it gives none). Nothing when the
// entry is not wanted or has gone. `hidden_names` are those listed in the folder's ".hidden".
struct LocalEntry {
    FolderEntry entry;
    GCharPtr content_type;  // null for folders
};
std::optional<LocalEntry> read_local_entry(int folder_fd, std::string name, unsigned char d_type,
                                           ItemKinds types,
                                           const std::set<std::string>& hidden_names);

}  // namespace qm
