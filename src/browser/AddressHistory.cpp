/*
 * Turns the address box's text into an address to load and keeps the list of visited locations,
 * newest first and free of repeats that differ only in letter case.
 */
#include "browser/AddressHistory.h"

#include "base/TextCompare.h"

#include <algorithm>

namespace qm {

std::string address_to_go(const std::string& boxText) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    auto first = std::find_if_not(boxText.begin(), boxText.end(), blank);
    auto last = std::find_if_not(boxText.rbegin(), boxText.rend(), blank).base();
    if (first >= last) return "about:blank";
    return std::string(first, last);
}

void add_to_history(std::vector<std::string>& history, const std::string& location) {
    auto same = std::find_if(history.begin(), history.end(), [&](const std::string& entry) {
        return same_text_ignoring_case(entry, location);
    });
    // Removing the repeat first keeps a revisit from pushing out the oldest entry: B visited again
    // in A, B, C gives B, A, C.
    if (same != history.end()) history.erase(same);
    if (history.size() > kHistoryLength - 1) history.erase(history.begin() + kHistoryLength - 1);
    history.insert(history.begin(), location);
}

bool begins_with_http(const std::string& location) { return location.starts_with("http"); }

}  // namespace qm
