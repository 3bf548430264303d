#pragma once
// What the properties dialog tells about the shown page.

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

struct PageProperties {
    std::string title;
    std::string address;                // a local file by its path
    std::string type;                   // MIME type of the page itself
    std::optional<std::uint64_t> size;  // bytes of the page itself
    bool local_file = false;
    std::optional<std::int64_t> created;  // seconds since the epoch, local files only
    std::optional<std::int64_t> modified;
};

}  // namespace qm
