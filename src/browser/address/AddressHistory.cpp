/*
 * Turns typed text into an address and keeps the list of visited locations, newest first, without
 * touching a widget.
 */
#include "browser/address/AddressHistory.h"

#include "base/Text.h"

#include <algorithm>

namespace qm {

std::string address_to_go(const std::string& boxText) {
    std::string address = trim_control_bytes(boxText);
    return address.empty() ? "about:blank" : address;
}

std::string with_home_folder(const std::string& address, const std::string& home) {
    if (address == "~") return home;
    if (address.starts_with("~/")) return join_path(home, address.substr(2));
    return address;
}

// `location` must not refer to an entry of `history`, since the erasing comes before its last use.
void add_to_history(std::vector<std::string>& history, const std::string& location) {
    auto same = std::find_if(history.begin(), history.end(), [&](const std::string& entry) {
        return same_text_ignoring_case(entry, location);
    });
    if (same != history.end()) history.erase(same);
    // With ten entries and no match, the one at index 9 goes and the insertion makes ten again.
    if (history.size() > kHistoryLength - 1) history.erase(history.begin() + kHistoryLength - 1);
    history.insert(history.begin(), location);
}

bool begins_with_http(const std::string& location) { return location.starts_with("http"); }

}  // namespace qm
