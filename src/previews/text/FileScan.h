#pragma once
// Whole-file work of the whole-file view, done off the main thread in one pass each: the
// numbers of lines (a count kept every mebibyte, so any line's number costs one read) and
// finding a text everywhere in the file.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class LineReader;

class LineIndex {
public:
    static constexpr std::uint64_t kStep = 1024 * 1024;

    // Counts the line ends of the file on from where the index stands, up to `size`; run on a
    // worker, while the main thread asks for numbers. Stops early once `cancelled` is set.
    void extend(const std::string& path, std::uint64_t size, std::size_t unit, bool big_endian,
                const std::atomic<bool>& cancelled);
    // The number, from 1, of the line that starts at `offset`, once the count has reached it.
    std::optional<std::uint64_t> line_number(const LineReader& reader, std::uint64_t offset) const;
    // How far the count has come, in bytes.
    std::uint64_t reached() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::uint64_t> counts_{0};  // line ends before each step's offset
};

struct FoundText {
    std::uint64_t count = 0;
    std::vector<std::uint64_t> offsets;  // the first `keep` of them, in file order
    bool finished = false;               // false when cancelled
};

// Every place `needle` (UTF-8) stands in the file, written in the file's `encoding`; letters
// of ASCII match in either case. Run on a worker.
FoundText find_in_file(const std::string& path, const std::string& needle,
                       const std::string& encoding, const std::atomic<bool>& cancelled,
                       std::size_t keep = 100000);

}  // namespace qm
