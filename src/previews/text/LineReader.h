#pragma once
// Lines of a text file of any size, read around a byte offset: the file is never read whole,
// so the view over it costs the lines on screen, whatever the file's size. Lines are found by
// their line ends in the file's own encoding (two bytes in UTF-16), and a line longer than
// `max_line` bytes is cut into pieces of that length, so that one huge line costs no more.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct TextLine {
    std::uint64_t offset = 0;  // of its first byte
    std::uint64_t end = 0;     // past its line end (the next line's offset)
    std::string text;          // UTF-8, without its line end (LF or CRLF)
    bool continued = false;    // a piece of a longer line, after its first piece
};

class LineReader {
public:
    static constexpr std::size_t kMaxLine = 64 * 1024;

    // Opens `path`; an `encoding` as found by detect_encoding ("" reads UTF-8).
    LineReader(std::string path, std::string encoding, std::size_t max_line = kMaxLine);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool is_open() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    const std::string& encoding() const { return encoding_; }
    // The width of a code unit: 2 for UTF-16, else 1.
    std::size_t unit() const { return unit_; }

    // What became of the file since it was opened or last looked at.
    enum class Change {
        none,
        grown,     // bytes were appended
        restarted  // it shrank or another file took its name: read anew from the head
    };
    Change refresh();

    // The start of the line (or piece of a long line) that holds `offset`: a drag of the scroll
    // bar lands anywhere, and the view starts at a line.
    std::uint64_t line_start(std::uint64_t offset) const;
    // Up to `count` lines from the line start `offset` on.
    std::vector<TextLine> lines_from(std::uint64_t offset, std::size_t count) const;
    // Up to `count` lines that end at or before the line start `offset`, in file order; the
    // file's last lines for `offset` == size().
    std::vector<TextLine> lines_before(std::uint64_t offset, std::size_t count) const;
    // The raw bytes at `offset`, at most `length`, for the hex view.
    std::string bytes_at(std::uint64_t offset, std::size_t length) const;

private:
    void open_file();
    // The offset just past the line end at or before `before` (exclusive), or `floor`.
    std::uint64_t previous_line_end(std::uint64_t before, std::uint64_t floor) const;
    // A cut point at most `limit` bytes past `from` that splits no character.
    std::uint64_t cut_point(std::uint64_t from, std::string_view bytes) const;
    TextLine make_line(std::uint64_t offset, std::string_view bytes, std::uint64_t end,
                       bool continued) const;
    bool is_line_end(std::string_view bytes, std::size_t at) const;
    // The first code unit's start at or after `offset`.
    std::uint64_t aligned_up(std::uint64_t offset) const;
    // Whether the bytes just before `offset` are a line end.
    bool after_line_end(std::uint64_t offset) const;
    // The continuation bytes at the start of `bytes`, which belong to the character before.
    std::size_t character_skip(std::string_view bytes) const;

    std::string path_;
    std::string encoding_;
    std::size_t unit_ = 1;
    bool big_endian_ = false;
    std::size_t max_line_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t device_ = 0, inode_ = 0;
};

// How many line ends in `bytes`, counted in code units of `unit` bytes; `bytes` starts at a
// unit boundary.
std::uint64_t count_line_ends(std::string_view bytes, std::size_t unit, bool big_endian);

}  // namespace qm
