#include "folders/LocalFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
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

// Entries per worker below which a second thread costs more than it saves.
constexpr std::size_t kEntriesPerThread = 4000;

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

FolderListing collect(int folder_fd, const RawEntry* begin, const RawEntry* end, ItemKinds types,
                      const std::set<std::string>& hidden, const std::atomic<bool>& stop) {
    FolderEntryCollector collector(types);
    std::size_t count = 0;
    for (const RawEntry* raw = begin; raw != end; ++raw) {
        if ((++count & 1023) == 0 && stop.load(std::memory_order_relaxed)) break;
        if (auto local = read_local_entry(folder_fd, raw->name, raw->type, types, hidden))
            collector.add(std::move(local->entry), local->content_type.get());
    }
    FolderListing part = collector.take();
    sort_folder_entries(part.entries);
    return part;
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

std::optional<LocalEntry> read_local_entry(int folder_fd, const std::string& name,
                                           unsigned char d_type, ItemKinds types,
                                           const std::set<std::string>& hidden_names) {
    if (!types.contains(ItemKind::hidden) && (name[0] == '.' || hidden_names.count(name) > 0))
        return std::nullopt;
    LocalEntry local;
    local.entry.name = name;
    // The directory stream's type spares the status call where nothing more is needed.
    if (d_type != DT_UNKNOWN && d_type != DT_LNK) {
        bool is_folder = d_type == DT_DIR;
        if (!types.contains(is_folder ? ItemKind::folders : ItemKind::non_folders))
            return std::nullopt;
        if (is_folder) {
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
        local.entry.size = static_cast<std::int64_t>(info.stx_size);
        local.entry.modified = info.stx_mtime.tv_sec;
        local.content_type = GCharPtr(g_strdup("inode/symlink"));
        return local;
    }
    bool is_folder = S_ISDIR(info.stx_mode);
    if (!types.contains(is_folder ? ItemKind::folders : ItemKind::non_folders)) return std::nullopt;
    local.entry.is_folder = is_folder;
    if (is_folder) return local;
    local.entry.size = static_cast<std::int64_t>(info.stx_size);
    local.entry.modified = info.stx_mtime.tv_sec;
    local.content_type = content_type_for(name, info);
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

FolderListing read_local_folder(const std::string& folder, ItemKinds types,
                                const std::atomic<bool>& stop,
                                const std::function<void(FolderListing)>& first) {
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
    std::vector<RawEntry> raw;
    while (!stop.load(std::memory_order_relaxed)) {
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (!item) break;  // the end, or a folder gone meanwhile: list what was read
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        raw.push_back(RawEntry{name, item->d_type});
    }
    std::set<std::string> hidden;
    if (!types.contains(ItemKind::hidden)) hidden = read_hidden_names(fd);
    if (first && raw.size() > 2 * kFirstEntries) {
        FolderListing part =
            collect(fd, raw.data(), raw.data() + kFirstEntries, types, hidden, stop);
        drop_sort_keys(part.entries);
        part.expected_entries = static_cast<std::size_t>(
            std::count_if(raw.begin(), raw.end(), [&](const RawEntry& entry) {
                return may_be_listed(entry, types, hidden);
            }));
        first(std::move(part));
    }

    // The status calls, type guesses and collation keys spread over the cores, each share
    // sorted where it was made, then merged.
    std::size_t threads = std::clamp<std::size_t>(
        raw.size() / kEntriesPerThread, 1, std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min<std::size_t>(threads, 4);
    std::vector<FolderListing> parts(threads);
    std::vector<std::thread> workers;
    const RawEntry* base = raw.data();
    for (std::size_t i = 0; i < threads; ++i) {
        const RawEntry* begin = base + raw.size() * i / threads;
        const RawEntry* end = base + raw.size() * (i + 1) / threads;
        auto work = [&, i, begin, end] { parts[i] = collect(fd, begin, end, types, hidden, stop); };
        if (i + 1 < threads)
            workers.emplace_back(work);
        else
            work();
    }
    for (std::thread& worker : workers) worker.join();
    ::closedir(dir);

    std::vector<std::size_t> bounds;
    for (const FolderListing& part : parts) bounds.push_back(part.entries.size());
    listing = merge_folder_listings(std::move(parts));
    std::size_t sortedUpTo = bounds.empty() ? 0 : bounds[0];
    for (std::size_t i = 1; i < bounds.size(); ++i) {
        auto middle = listing.entries.begin() + static_cast<std::ptrdiff_t>(sortedUpTo);
        sortedUpTo += bounds[i];
        std::inplace_merge(listing.entries.begin(), middle,
                           listing.entries.begin() + static_cast<std::ptrdiff_t>(sortedUpTo),
                           entry_sorts_before);
    }
    drop_sort_keys(listing.entries);
    return listing;
}

}  // namespace qm
