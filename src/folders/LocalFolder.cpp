#include "folders/LocalFolder.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <mutex>
#include <sched.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qm {
namespace {

// File systems whose folders are read here. Anything else (NFS, SMB, FUSE, /proc, /sys) may be
// slow, hang, or give entries that only GIO's own rules get right.
constexpr unsigned long kLocalFileSystems[] = {
    EXT4_SUPER_MAGIC,      TMPFS_MAGIC,       XFS_SUPER_MAGIC,      BTRFS_SUPER_MAGIC,
    OVERLAYFS_SUPER_MAGIC, F2FS_SUPER_MAGIC,  MSDOS_SUPER_MAGIC,    RAMFS_MAGIC,
    SQUASHFS_MAGIC,        ISOFS_SUPER_MAGIC, REISERFS_SUPER_MAGIC,
    0x2011BAB0UL,  // exfat
    0x5346544EUL,  // ntfs
    0x7366746EUL,  // ntfs3
    0x15013346UL,  // udf
    0x2FC12FC1UL,  // zfs
    0x3153464AUL,  // jfs
};

// Threads that read one folder's entries at most.
constexpr std::size_t kMostReadingThreads = 4;

std::atomic<std::size_t> chosenReadingThreads{0};

// The cores that this thread may run on: its affinity mask, which a CPU set or taskset narrows.
// GLib's count of processors is that of the whole machine.
std::size_t allowed_cores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&cores));
    return g_get_num_processors();
}

struct RawEntry {
    std::string name;
    unsigned char type;
};

// The names that a folder's ".hidden" file hides, one per line, as GIO reads them.
std::set<std::string> read_hidden_names(int folder_fd) {
    std::set<std::string> names;
    int fd = ::openat(folder_fd, ".hidden", O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return names;
    struct stat info {};
    std::string text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < (1 << 20)) {
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) names.insert(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// GIO's fast content type for what the status says, the name's guess for regular files.
GCharPtr content_type_for(const std::string& name, const struct statx& info) {
    switch (info.stx_mode & S_IFMT) {
    case S_IFCHR: return GCharPtr(g_strdup("inode/chardevice"));
    case S_IFBLK: return GCharPtr(g_strdup("inode/blockdevice"));
    case S_IFIFO: return GCharPtr(g_strdup("inode/fifo"));
    case S_IFSOCK: return GCharPtr(g_strdup("inode/socket"));
    case S_IFREG:
        // Empty files are plain text to GIO, so that a new text file opens in an editor.
        if (info.stx_size == 0) return GCharPtr(g_strdup("text/plain"));
        break;
    default: break;
    }
    return GCharPtr(g_content_type_guess(name.c_str(), nullptr, 0, nullptr));
}

// Whether an entry may be listed, from its name and the directory stream's type alone: exact
// but for links and entries of unknown type, and for those that vanish before their status.
bool may_be_listed(const RawEntry& raw, ItemKinds types, const std::set<std::string>& hidden) {
    if (!types.contains(ItemKind::hidden) && (raw.name[0] == '.' || hidden.count(raw.name) > 0))
        return false;
    if (raw.type == DT_UNKNOWN || raw.type == DT_LNK) return true;
    return types.contains(raw.type == DT_DIR ? ItemKind::folders : ItemKind::non_folders);
}

}  // namespace

bool is_local_file_system(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) return false;
    auto type = static_cast<unsigned long>(info.f_type);
    return std::find(std::begin(kLocalFileSystems), std::end(kLocalFileSystems), type) !=
           std::end(kLocalFileSystems);
}

std::optional<LocalEntry> read_local_entry(int folder_fd, std::string name, unsigned char d_type,
                                           ItemKinds types,
                                           const std::set<std::string>& hidden_names) {
    if (!types.contains(ItemKind::hidden) && (name[0] == '.' || hidden_names.count(name) > 0))
        return std::nullopt;
    LocalEntry local;
    // The directory stream's type spares the status call where nothing more is needed.
    if (d_type != DT_UNKNOWN && d_type != DT_LNK) {
        bool is_folder = d_type == DT_DIR;
        if (!types.contains(is_folder ? ItemKind::folders : ItemKind::non_folders))
            return std::nullopt;
        if (is_folder) {
            local.entry.name = std::move(name);
            local.entry.is_folder = true;
            return local;
        }
    }
    constexpr unsigned kMask = STATX_TYPE | STATX_SIZE | STATX_MTIME;
    struct statx info {};
    if (::statx(folder_fd, name.c_str(), AT_NO_AUTOMOUNT, kMask, &info) != 0) {
        // A link to nowhere or to itself is listed as the link, as GIO lists it; anything
        // else that cannot be read has gone since it was listed.
        if (::statx(folder_fd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kMask, &info) !=
                0 ||
            !S_ISLNK(info.stx_mode) || !types.contains(ItemKind::non_folders))
            return std::nullopt;
        local.entry.name = std::move(name);
        local.entry.size = static_cast<std::int64_t>(info.stx_size);
        local.entry.modified = info.stx_mtime.tv_sec;
        local.content_type = GCharPtr(g_strdup("inode/symlink"));
        return local;
    }
    bool is_folder = S_ISDIR(info.stx_mode);
    if (!types.contains(is_folder ? ItemKind::folders : ItemKind::non_folders)) return std::nullopt;
    local.entry.is_folder = is_folder;
    if (!is_folder) {
        local.entry.size = static_cast<std::int64_t>(info.stx_size);
        local.entry.modified = info.stx_mtime.tv_sec;
        local.content_type = content_type_for(name, info);
    }
    local.entry.name = std::move(name);
    return local;
}

FolderListing read_folder_items(const std::string& folder, const std::set<std::string>& names,
                                ItemKinds types) {
    FolderListing listing;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        listing.readable = false;
        listing.error = errno;
        return listing;
    }
    std::set<std::string> hidden;
    if (!types.contains(ItemKind::hidden)) hidden = read_hidden_names(fd);
    FolderEntryCollector collector(types);
    for (const std::string& name : names)
        if (auto local = read_local_entry(fd, name, DT_UNKNOWN, types, hidden))
            collector.add(std::move(local->entry), local->content_type.get());
    ::close(fd);
    return collector.take();
}

namespace {

// Names handed to the workers at a time: large enough that the queue costs nothing, small
// enough that the workers start while the directory stream is still being read.
constexpr std::size_t kChunkEntries = kFirstEntries;
// Names read between two counts of what they promise: the view grows its empty rows to each
// count, so that it takes them while the rest of the names are still being read.
constexpr std::size_t kCountEvery = 8192;

// The names read so far, passed from the thread reading the directory stream to the workers
// that read each entry's status.
class NameQueue {
public:
    void push(std::vector<RawEntry> chunk) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            chunks_.push_back(std::move(chunk));
        }
        ready_.notify_one();
    }
    // No more names: the workers finish what is queued and stop.
    void close() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }
    // The next chunk; empty once the queue is closed and drained.
    std::vector<RawEntry> pop() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return closed_ || !chunks_.empty(); });
        if (chunks_.empty()) return {};
        std::vector<RawEntry> chunk = std::move(chunks_.front());
        chunks_.pop_front();
        return chunk;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::vector<RawEntry>> chunks_;
    bool closed_ = false;
};

// Takes the names out of `raw`.
void collect_into(FolderEntryCollector& collector, int folder_fd, std::vector<RawEntry>& raw,
                  ItemKinds types, const std::set<std::string>& hidden,
                  const std::atomic<bool>& stop) {
    std::size_t count = 0;
    for (RawEntry& entry : raw) {
        if ((++count & 255) == 0 && stop.load(std::memory_order_relaxed)) return;
        if (auto local =
                read_local_entry(folder_fd, std::move(entry.name), entry.type, types, hidden))
            collector.add(std::move(local->entry), local->content_type.get());
    }
}

}  // namespace

void set_folder_reading_threads(std::size_t threads) { chosenReadingThreads = threads; }

std::size_t folder_reading_threads() {
    std::size_t threads = chosenReadingThreads.load();
    return threads > 0 ? threads : std::clamp<std::size_t>(allowed_cores(), 1, kMostReadingThreads);
}

FolderListing read_local_folder(const std::string& folder, ItemKinds types,
                                const std::atomic<bool>& stop,
                                const std::function<void(FolderListing)>& first,
                                const std::function<void(std::size_t)>& counted) {
    FolderListing listing;
    // Every entry is read relative to this one open folder: a folder replaced at the same path
    // meanwhile never mixes its entries with the first one's.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        listing.readable = false;
        listing.error = errno;
        if (fd >= 0) ::close(fd);
        return listing;
    }
    std::set<std::string> hidden;
    if (!types.contains(ItemKind::hidden)) hidden = read_hidden_names(fd);

    // The status calls, type guesses and collation keys run on workers while this thread
    // still reads names; each worker sorts what it collected, and the shares are merged.
    // There is one thread per core, the window's included: the window takes its rows in
    // slices and waits between them, and on two cores a second reading thread fills those
    // waits (100,000 files: 0.19 s in place of 0.21). The cores counted are those this thread
    // may run on (a CPU set or affinity mask), not all the machine has: more threads than cores
    // would take the window's share of them.
    NameQueue queue;
    const std::size_t threads = folder_reading_threads();
    std::vector<FolderEntryCollector> collectors(threads, FolderEntryCollector(types));
    std::vector<SortedShare> parts(threads);
    std::vector<std::thread> workers;
    auto work = [&](std::size_t share) {
        while (true) {
            std::vector<RawEntry> chunk = queue.pop();
            if (chunk.empty()) break;
            collect_into(collectors[share], fd, chunk, types, hidden, stop);
        }
        parts[share] = sort_share(collectors[share].take());
    };

    std::vector<RawEntry> chunk;
    chunk.reserve(kChunkEntries);
    std::size_t names = 0, listable = 0;
    bool firstGiven = false;
    while (!stop.load(std::memory_order_relaxed)) {
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (!item) break;  // the end, or a folder gone meanwhile: list what was read
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (chunk.size() == kChunkEntries) {
            if (names == kChunkEntries && first) {
                // A large folder: its first names are read here and shown while the rest follow.
                collect_into(collectors[0], fd, chunk, types, hidden, stop);
                FolderListing part;
                part.entries = collectors[0].collected().entries;
                part.content_types = collectors[0].collected().content_types;
                sort_folder_entries(part.entries);
                drop_sort_keys(part.entries);
                part.expected_entries = listable;
                first(std::move(part));
                firstGiven = true;
                chunk.clear();
            } else {
                if (workers.size() + 1 < threads) workers.emplace_back(work, workers.size() + 1);
                queue.push(std::exchange(chunk, {}));
                chunk.reserve(kChunkEntries);
            }
        }
        RawEntry raw{name, item->d_type};
        if (may_be_listed(raw, types, hidden)) ++listable;
        chunk.push_back(std::move(raw));
        if (++names % kCountEvery == 0 && firstGiven && counted) counted(listable);
    }
    if (firstGiven && counted) counted(listable);
    if (!chunk.empty()) queue.push(std::move(chunk));
    queue.close();
    work(0);
    for (std::thread& worker : workers) worker.join();
    ::closedir(dir);

    listing = merge_sorted_shares(std::move(parts));
    return listing;
}

std::optional<bool> has_local_subfolders(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0) ::close(fd);
        return std::nullopt;
    }
    bool found = false;
    while (const dirent* item = ::readdir(dir)) {
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        // Most entries are told apart by the directory stream alone, with no status call.
        if (item->d_type != DT_DIR && item->d_type != DT_LNK && item->d_type != DT_UNKNOWN)
            continue;
        if (read_local_entry(fd, name, item->d_type, {ItemKind::folders, ItemKind::hidden}, {})) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace qm
