#pragma once
// The page shown for a local folder opened in the browser pane, in place of the engine's own
// listing (English, with dates in the American order): the folder's items with their sizes,
// kinds and dates in the program's Japanese form. No script; every name is escaped.

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct ListedItem {
    std::string name;  // the file name's own bytes
    bool folder = false;
    std::uint64_t size = 0;
    std::string type;           // the kind's description
    std::int64_t modified = 0;  // seconds since the epoch; 0 unknown
};

// Reads `folder`'s items, hidden ones left out, folders first and each group in name order.
// Throws std::runtime_error with the system's reason when the folder cannot be read.
std::vector<ListedItem> read_listed_items(const std::string& folder);

// The page for `folder` holding `items`.
std::string folder_listing_page(const std::string& folder, const std::vector<ListedItem>& items);

// "12 KB", as the file list shows sizes; "2027/01/03 14:07" in local time, empty when unknown.
std::string listed_size(std::uint64_t bytes);
std::string listed_time(std::int64_t seconds);

}  // namespace qm
