/*
 * Reads files a mebibyte at a time, to keep line counts and to find a text. extend() appends a
 * running total after each full step; line_number() takes the last total at or before an offset
 * and counts only the bytes between. They share counts_, whose mutex is held for the vector alone
 * and not during file reads. find_in_file() keeps its state to itself: it converts the needle to
 * the file's encoding, folds needle and file bytes alike, and carries the end of each read into
 * the next.
 */
#include "previews/text/FileScan.h"

#include "previews/text/LineReader.h"
#include "previews/text/TextDecoding.h"

#include <glib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qm {
namespace {

constexpr std::size_t kReadSize = 1024 * 1024;

class ReadOnlyFile {
public:
    // O_NONBLOCK keeps open() from waiting for a writer when the path is a named pipe. If opening
    // fails, fd_ is negative and read() gives 0 bytes, as for an empty file.
    explicit ReadOnlyFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Up to `length` bytes at `offset` into `buffer`; fewer only at the end.
    std::size_t read(std::uint64_t offset, std::size_t length, char* buffer) const {
        std::size_t done = 0;
        while (fd_ >= 0 && done < length) {
            // pread may give less than asked before the end, so it is repeated until the buffer is
            // full; callers take a short result as the end.
            const ssize_t got =
                ::pread(fd_, buffer + done, length - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    int fd_;
};

std::string in_encoding(const std::string& needle, const std::string& encoding) {
    if (encoding.empty() || encoding == "UTF-8") return needle;
    gsize written = 0;
    gchar* converted =
        g_convert(needle.data(), static_cast<gssize>(needle.size()),
                  converter_encoding(encoding).c_str(), "UTF-8", nullptr, &written, nullptr);
    if (!converted) return needle;
    // The length comes from `written`, since UTF-16 text holds zero bytes that would cut a C
    // string short.
    std::string bytes(converted, written);
    g_free(converted);
    return bytes;
}

void fold_ascii(char* from, char* to) {
    for (; from < to; ++from)
        if (*from >= 'A' && *from <= 'Z') *from = static_cast<char>(*from - 'A' + 'a');
}

}  // namespace

void LineIndex::extend(const std::string& path, std::uint64_t size, std::size_t unit,
                       bool big_endian, const std::atomic<bool>& cancelled) {
    ReadOnlyFile file(path);
    std::vector<char> buffer(kStep);
    std::uint64_t step, count;
    {
        std::lock_guard lock(mutex_);
        // counts_ starts with a single 0, so its last index is the step to count next. Both values
        // then live in locals: two extend() calls at once would append the same steps twice.
        step = counts_.size() - 1;
        count = counts_.back();
    }
    // Full steps only: a size of 2.5 MiB adds totals for 1 MiB and 2 MiB, and line_number() counts
    // within the rest itself.
    while ((step + 1) * kStep <= size && !cancelled.load(std::memory_order_relaxed)) {
        const std::size_t got = file.read(step * kStep, kStep, buffer.data());
        if (got < kStep) return;
        count += count_line_ends(std::string_view(buffer.data(), got), unit, big_endian);
        ++step;
        std::lock_guard lock(mutex_);
        counts_.push_back(count);
    }
}

std::uint64_t LineIndex::reached() const {
    std::lock_guard lock(mutex_);
    return (counts_.size() - 1) * kStep;
}

std::optional<std::uint64_t> LineIndex::line_number(const LineReader& reader,
                                                    std::uint64_t offset) const {
    const std::uint64_t step = offset / kStep;
    std::uint64_t base;
    {
        std::lock_guard lock(mutex_);
        if (step >= counts_.size()) return std::nullopt;
        base = counts_[step];
    }
    // For offset 2,500,000 the step is 2, so 402,848 bytes from 2,097,152 on are read and counted.
    const std::string bytes = reader.bytes_at(step * kStep, offset - step * kStep);
    const bool big_endian = reader.encoding() == "UTF-16BE";
    return base + count_line_ends(bytes, reader.unit(), big_endian) + 1;
}

FoundText find_in_file(const std::string& path, const std::string& needle_text,
                       const std::string& encoding, const std::atomic<bool>& cancelled,
                       std::size_t keep) {
    FoundText found;
    std::string needle = in_encoding(needle_text, encoding);
    if (needle.empty()) {
        // Also keeps needle.size() - 1 below from wrapping round.
        found.finished = true;
        return found;
    }
    fold_ascii(needle.data(), needle.data() + needle.size());
    const std::size_t unit = encoding.starts_with("UTF-16") ? 2 : 1;
    ReadOnlyFile file(path);
    // Each read keeps the end of the one before, so a match across two reads is found.
    const std::size_t overlap = needle.size() - 1;
    std::vector<char> buffer(kReadSize + overlap);
    std::uint64_t offset = 0;  // of buffer[0]
    std::size_t held = 0;
    std::uint64_t fresh_from = 0;  // places before this were looked at in the read before
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed)) return found;
        const std::size_t got = file.read(offset + held, kReadSize, buffer.data() + held);
        fold_ascii(buffer.data() + held, buffer.data() + held + got);
        held += got;
        const char* begin = buffer.data();
        const char* end = begin + held;
        for (const char* at = begin;;) {
            at = std::search(at, end, needle.begin(), needle.end());
            if (at == end) break;
            const std::uint64_t place = offset + static_cast<std::uint64_t>(at - begin);
            if (place < fresh_from) {
                ++at;
            } else if (place % unit == 0) {
                // The count goes on past `keep`; only the list of offsets stops growing.
                ++found.count;
                if (found.offsets.size() < keep) found.offsets.push_back(place);
                at += needle.size();
            } else {
                ++at;
            }
        }
        if (got < kReadSize) break;
        // With a needle of 5 bytes and 1,048,576 held, this is 1,048,572: a match starting one
        // byte earlier was already whole in this read, one starting here needs a byte of the next.
        fresh_from = offset + held - overlap;
        // Keep the last bytes that could begin a match, aligned to a code unit.
        std::size_t kept = std::min(overlap, held);
        kept += (held - kept) % unit;
        std::memmove(buffer.data(), end - kept, kept);
        offset += held - kept;
        held = kept;
    }
    found.finished = true;
    return found;
}

}  // namespace qm
