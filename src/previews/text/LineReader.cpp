/*
 * Reads a file in bounded windows around a byte offset and turns the bytes into decoded lines.
 * Opening settles the code unit width and byte order, on which the searches for line ends then
 * rely. Going forward, a buffered chunk is scanned from a line start; going back, a window of at
 * most max_line_ bytes is searched from its end. Both ways end in make_line, which drops a CR and
 * decodes. Reads are bounded by size_, which changes only on opening and in refresh, so appended
 * bytes stay out of reach until refresh is called.
 */
#include "previews/text/LineReader.h"

#include "previews/text/TextDecoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qm {
namespace {

// Bytes read at once going forward: many short lines come from one read.
constexpr std::size_t kChunk = 256 * 1024;

bool utf16(const std::string& encoding) { return encoding.starts_with("UTF-16"); }

// Uses pread, which leaves the descriptor's position alone, so the const methods can share fd_ in
// any order. The result is shorter than `length` at the end of the file or on an error, and
// callers can't tell the two apart.
std::string read_at(int fd, std::uint64_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got =
            ::pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        // A signal may interrupt the read before any byte arrives; that is neither the end nor a
        // failure, so it tries again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace

std::uint64_t count_line_ends(std::string_view bytes, std::size_t unit, bool big_endian) {
    std::uint64_t count = 0;
    if (unit == 1) {
        const char* at = bytes.data();
        const char* end = at + bytes.size();
        while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at)))) {
            ++count;
            ++at;
        }
        return count;
    }
    const std::size_t low = big_endian ? 1 : 0;
    // Both bytes must match: U+300A is 0A 30 in little-endian order, and its 0A alone would count
    // as a line end.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        count += bytes[i + low] == '\n' && bytes[i + 1 - low] == '\0';
    return count;
}

// The minimum of 4 bytes holds the longest UTF-8 character or a surrogate pair. With less,
// cut_point could step back to 0 and lines_from would never advance.
LineReader::LineReader(std::string path, std::string encoding, std::size_t max_line)
    : path_(std::move(path)),
      encoding_(encoding.empty() ? "UTF-8" : std::move(encoding)),
      max_line_(std::max<std::size_t>(max_line, 4)) {
    open_file();
}

LineReader::~LineReader() {
    if (fd_ >= 0) ::close(fd_);
}

void LineReader::open_file() {
    if (fd_ >= 0) ::close(fd_);
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the check for a regular
    // file then turns such a path away.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    size_ = 0;
    if (fd_ < 0) return;
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
    // Device and inode identify the opened file, so refresh can notice when the path leads to
    // another one.
    device_ = status.st_dev;
    inode_ = status.st_ino;
    unit_ = utf16(encoding_) ? 2 : 1;
    big_endian_ = encoding_ == "UTF-16BE";
    // Plain "UTF-16" is settled once from the first two bytes, little-endian unless they are FE
    // FF. Lines are decoded separately and only the first can hold the mark, so the name must
    // carry the order for the rest.
    if (unit_ == 2 && encoding_ == "UTF-16") {
        const std::string mark = read_at(fd_, 0, 2);
        big_endian_ = mark == "\xFE\xFF";
        encoding_ = big_endian_ ? "UTF-16BE" : "UTF-16LE";
    }
}

// The path is checked before the descriptor: a file renamed into place leaves fd_ on the old
// inode, whose size may never change. If the path is gone, the open descriptor is still followed.
LineReader::Change LineReader::refresh() {
    struct stat named {};
    const bool present = ::stat(path_.c_str(), &named) == 0;
    if (present && (static_cast<std::uint64_t>(named.st_dev) != device_ ||
                    static_cast<std::uint64_t>(named.st_ino) != inode_)) {
        open_file();
        return Change::restarted;
    }
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0) return Change::none;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size == size_) return Change::none;
    const bool grown = size > size_;
    size_ = size;
    return grown ? Change::grown : Change::restarted;
}

// `at` must lie on a code unit boundary, or the halves of two neighbouring UTF-16 units could pass
// for a line end.
bool LineReader::is_line_end(std::string_view bytes, std::size_t at) const {
    if (unit_ == 1) return bytes[at] == '\n';
    const std::size_t low = big_endian_ ? 1 : 0;
    return at + 1 < bytes.size() && bytes[at + low] == '\n' && bytes[at + 1 - low] == '\0';
}

std::uint64_t LineReader::cut_point(std::uint64_t, std::string_view bytes) const {
    std::size_t cut = std::min(max_line_, bytes.size()) / unit_ * unit_;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (unit_ == 2) {
        // Never between the two halves of a surrogate pair.
        const std::size_t high = big_endian_ ? cut - 2 : cut - 1;
        if (cut >= 2 && (byte(high) & 0xFC) == 0xD8) cut -= 2;
    } else if (encoding_ == "UTF-8") {
        // Steps back while the byte after the cut is a continuation byte. With a limit of 4 and
        // "ab" followed by E3 81 82, the cut goes from 4 to 2, and the whole character opens the
        // next piece.
        for (int back = 0; back < 3 && cut > 1 && (byte(cut) & 0xC0) == 0x80; ++back) --cut;
    } else {
        // Shift_JIS and EUC-JP: a byte below 0x40 is never part of a double-byte character.
        for (std::size_t back = 0; back < 64 && cut > 1; ++back) {
            if (byte(cut - 1) < 0x40) break;
            --cut;
        }
        // When the walk back met no byte below 0x40, the piece keeps its full length instead of
        // losing up to 64 bytes for nothing.
        if (byte(cut - 1) >= 0x40) cut = std::min(max_line_, bytes.size());
    }
    return cut;
}

TextLine LineReader::make_line(std::uint64_t offset, std::string_view bytes, std::uint64_t end,
                               bool continued) const {
    // A CRLF line end loses its CR too.
    if (bytes.size() >= unit_) {
        const std::string_view last = bytes.substr(bytes.size() - unit_);
        const bool cr = unit_ == 1 ? last[0] == '\r'
                                   : (big_endian_ ? last == std::string_view("\0\r", 2)
                                                  : last == std::string_view("\r\0", 2));
        // `end` lies past the bytes only if a line end followed them. A CR that ends a cut piece
        // or the file itself therefore stays in the text.
        if (cr && end > offset + bytes.size()) bytes.remove_suffix(unit_);
    }
    TextLine line;
    line.offset = offset;
    line.end = end;
    line.continued = continued;
    line.text = decode_text(bytes, encoding_);
    return line;
}

// `offset` should be a line start, as line_start gives; it is only rounded down to a code unit
// here. Each pass adds one line or piece and goes on from its end.
std::vector<TextLine> LineReader::lines_from(std::uint64_t offset, std::size_t count) const {
    std::vector<TextLine> lines;
    if (fd_ < 0 || offset >= size_) return lines;
    offset = offset / unit_ * unit_;
    bool continued = offset > 0 && offset < size_ && !after_line_end(offset);
    std::string buffer;
    std::uint64_t buffer_offset = offset;
    std::uint64_t at = offset;
    while (lines.size() < count && at < size_) {
        // A whole line of the longest kind, with its line end, must lie in the buffer.
        const std::uint64_t needed = std::min<std::uint64_t>(at + max_line_ + unit_, size_);
        // Reads again only when the longest possible line might run past the buffer. The new
        // buffer starts at `at`, so a line is never joined from two reads.
        if (needed > buffer_offset + buffer.size()) {
            buffer_offset = at;
            buffer = read_at(fd_, at,
                             static_cast<std::size_t>(std::min<std::uint64_t>(
                                 std::max(kChunk, max_line_ + unit_), size_ - at)));
            if (buffer.empty()) break;
        }
        const std::string_view rest = std::string_view(buffer).substr(at - buffer_offset);
        // The extra unit lets a line of exactly max_line_ bytes keep its line end. With a limit of
        // 4, "abcd\n" is one line, while "abcde\n" becomes "abcd" and the continued piece "e".
        const std::size_t limit = std::min(rest.size(), max_line_ + unit_);
        std::size_t found = std::string_view::npos;
        for (std::size_t i = 0; i + unit_ <= limit; i += unit_) {
            if (is_line_end(rest, i)) {
                found = i;
                break;
            }
        }
        if (found != std::string_view::npos) {
            lines.push_back(make_line(at, rest.substr(0, found), at + found + unit_, continued));
            continued = false;
        } else if (at + rest.size() >= size_ && rest.size() <= max_line_) {
            lines.push_back(make_line(at, rest, size_, continued));  // no line end at the end
            continued = false;
        } else {
            const std::uint64_t cut = cut_point(at, rest);
            lines.push_back(make_line(at, rest.substr(0, cut), at + cut, continued));
            continued = true;
        }
        at = lines.back().end;
    }
    return lines;
}

// Rounding up rather than down keeps a search window within max_line_ bytes.
std::uint64_t LineReader::aligned_up(std::uint64_t offset) const {
    return (offset + unit_ - 1) / unit_ * unit_;
}

bool LineReader::after_line_end(std::uint64_t offset) const {
    return offset >= unit_ && offset % unit_ == 0 &&
           is_line_end(read_at(fd_, offset - unit_, unit_), 0);
}

std::size_t LineReader::character_skip(std::string_view bytes) const {
    std::size_t skip = 0;
    while (unit_ == 1 && encoding_ == "UTF-8" && skip < 3 && skip < bytes.size() &&
           (static_cast<unsigned char>(bytes[skip]) & 0xC0) == 0x80)
        ++skip;
    return skip;
}

// Searches backwards from `before`, which may itself be the result. In "ab\ncd\n" with a floor of
// 0, 6 gives 6 and 5 gives 3.
std::uint64_t LineReader::previous_line_end(std::uint64_t before, std::uint64_t floor) const {
    if (before <= floor) return floor;
    const std::string bytes = read_at(fd_, floor, before - floor);
    for (std::size_t i = (bytes.size() / unit_) * unit_; i >= unit_;) {
        i -= unit_;
        if (is_line_end(bytes, i)) return floor + i + unit_;
    }
    return floor;
}

std::uint64_t LineReader::line_start(std::uint64_t offset) const {
    if (fd_ < 0) return 0;
    offset = std::min(offset, size_) / unit_ * unit_;
    const std::uint64_t floor = aligned_up(offset > max_line_ ? offset - max_line_ : 0);
    std::uint64_t start = previous_line_end(offset, floor);
    // Reaching the floor can also mean that a line really starts there; only without a line end
    // before it is this the middle of a long line.
    if (start == floor && floor > 0 && !after_line_end(floor)) {
        // Inside a very long line: its piece starts at a character, not inside one.
        start += character_skip(read_at(fd_, floor, 4));
    }
    return start;
}

std::vector<TextLine> LineReader::lines_before(std::uint64_t offset, std::size_t count) const {
    std::vector<TextLine> lines;
    if (fd_ < 0) return lines;
    // The end of a UTF-16 file of odd length stays where it is: its last byte is the last line's.
    std::uint64_t at = offset >= size_ ? size_ : offset / unit_ * unit_;
    while (lines.size() < count && at > 0) {
        std::uint64_t content_end = at;
        // Steps over the line's own line end first; otherwise previous_line_end would find that
        // one and return `at` again.
        if (after_line_end(at)) content_end -= unit_;
        const std::uint64_t floor =
            aligned_up(content_end > max_line_ ? content_end - max_line_ : 0);
        // Pieces of a long line are measured back from its end here. With a limit of 4,
        // "abcdefghij" gives "ab", "cdef", "ghij", where lines_from gives "abcd", "efgh", "ij".
        std::uint64_t start = previous_line_end(content_end, floor);
        const std::string bytes = read_at(fd_, start, content_end - start);
        std::string_view text = bytes;
        if (start == floor && floor > 0) {
            // A piece of a very long line: it starts at a character, not inside one.
            const std::size_t skip = character_skip(text);
            start += skip;
            text.remove_prefix(skip);
        }
        // Asked after the skip, since `start` may have moved to the next character.
        const bool continued = start > 0 && !after_line_end(start);
        lines.push_back(make_line(start, text, at, continued));
        at = start;
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

// Offsets are not aligned to code units here; a range past size_ is shortened, and one starting
// there is empty.
std::string LineReader::bytes_at(std::uint64_t offset, std::size_t length) const {
    if (fd_ < 0 || offset >= size_) return {};
    return read_at(fd_, offset,
                   static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset)));
}

}  // namespace qm
