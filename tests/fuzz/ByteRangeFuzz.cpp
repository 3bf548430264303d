// Any Range header for a file of any size: a part answered lies within the file, first byte to
// last, so no request reads before or past it; a start past the end is refused.
#include "previews/render/MediaServer.h"

#include "FuzzSupport.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qmfuzz::require;
    // The first eight bytes are the file's size: small ones mostly, any of them at times.
    std::uint64_t fileSize = 0;
    const std::size_t sizeBytes = std::min<std::size_t>(size, 8);
    std::memcpy(&fileSize, data, sizeBytes);
    if (fileSize >> 63) fileSize &= 0xFFFF;
    const std::string_view header(reinterpret_cast<const char*>(data) + sizeBytes,
                                  size - sizeBytes);
    qm::ByteRange range{12345, 67890};
    const qm::RangeAnswer answer = qm::parse_byte_range(header, fileSize, range);
    if (answer == qm::RangeAnswer::part) {
        require(fileSize > 0 && range.first <= range.last && range.last < fileSize,
                "a part outside the file", header);
        // Bytes from the end ("-N") end at the file's end.
        const std::size_t dash = header.find('-');
        if (dash != std::string_view::npos &&
            header.substr(0, dash).find_first_not_of(" \t=bytesBYTES") == std::string_view::npos)
            require(range.last == fileSize - 1, "a final part that ends before the file", header);
    } else {
        require(range.first == 12345 && range.last == 67890, "a range given with no part", header);
    }
    // A plain "bytes=N-" or "bytes=N-M" starting inside the file is always answered with a part:
    // refusing it would stop the player seeking there.
    unsigned long long from = 0;
    int read = 0;
    const std::string text(header);
    if (text.starts_with("bytes=") && text.size() > 6 && text[6] >= '0' && text[6] <= '9' &&
        std::sscanf(text.c_str(), "bytes=%llu-%n", &from, &read) == 1 && read > 0 &&
        text.find_first_not_of("0123456789", static_cast<std::size_t>(read)) == std::string::npos &&
        text.find_first_of(" +") == std::string::npos && from < fileSize) {
        unsigned long long to = 0;
        if (static_cast<std::size_t>(read) == text.size() ||
            (std::sscanf(text.c_str() + read, "%llu", &to) == 1 && to >= from &&
             text.size() - read < 20))
            require(answer == qm::RangeAnswer::part, "a range inside the file refused", header);
    }
    return 0;
}
