// Any file in any encoding, read by the whole-file view's reader with a short line limit: walked
// forward from the head and back from the end, the lines meet end to end and cover the file
// once, are valid UTF-8, and none is longer than the limit; a start found from any offset lies
// at or before it, within the limit.
#include "previews/text/LineReader.h"

#include "FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kEncodings[] = {"UTF-8",    "SHIFT_JIS", "EUC-JP",       "UTF-16LE",
                                      "UTF-16BE", "UTF-16",    "WINDOWS-1252", ""};

std::string temp_file(const std::string_view bytes) {
    char name[] = "/tmp/qm-line-reader-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::close(fd);
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qmfuzz::require;
    if (size < 2) return 0;
    const std::string encoding = kEncodings[data[0] % std::size(kEncodings)];
    const std::size_t limit = 4 + data[1] % 61;
    const std::string path = temp_file({reinterpret_cast<const char*>(data) + 2, size - 2});
    {
        qm::LineReader reader(path, encoding, limit);
        std::vector<qm::TextLine> forward, backward;
        for (std::uint64_t at = 0;;) {
            const auto lines = reader.lines_from(at, 2);
            if (lines.empty()) break;
            for (const auto& line : lines) {
                require(line.offset == at, "a line that does not start where the last ended");
                require(line.end > line.offset, "an empty step forward");
                require(line.end - line.offset <= limit + 2 * reader.unit(),
                        "a line over the limit");
                require(qmfuzz::is_utf8(line.text), "a line that is not UTF-8", encoding);
                at = line.end;
                forward.push_back(line);
            }
        }
        require(forward.empty() ? reader.size() == 0 : forward.back().end == reader.size(),
                "lines that do not reach the end");
        for (std::uint64_t at = reader.size();;) {
            const auto lines = reader.lines_before(at, 2);
            if (lines.empty()) break;
            require(lines.back().end == at, "a line before that does not end where the next began");
            require(lines.front().offset < at, "an empty step back");
            at = lines.front().offset;
            backward.insert(backward.begin(), lines.begin(), lines.end());
        }
        require(backward.empty() || backward.front().offset == 0, "lines back that miss the head");
        for (std::uint64_t offset = 0; offset <= reader.size(); offset += 1 + offset / 3) {
            const std::uint64_t start = reader.line_start(offset);
            require(start <= offset && start + limit + 2 * reader.unit() >= offset,
                    "a line start too far from its offset");
        }
    }
    std::remove(path.c_str());
    return 0;
}
