#pragma once
// The address box's rules that need no widget.

#include <string>
#include <vector>

namespace qm {

inline constexpr std::size_t kHistoryLength = 10;

// The address to load for the box's text: bytes up to 32 (blanks and control characters) are
// removed from both ends; nothing left gives "about:blank". Other bytes, such as those of a
// full-width space, are kept.
std::string address_to_go(const std::string& boxText);

// "~" and "~/..." typed for the home folder, as a shell reads them; any other text unchanged
// ("~user", "a~").
std::string with_home_folder(const std::string& address, const std::string& home);

// Puts a completed location at the top of the history: an entry equal to it ignoring letter
// case goes first, and the history never holds more than ten entries.
void add_to_history(std::vector<std::string>& history, const std::string& location);

// Whether a location begins with "http", byte for byte (the https scheme included).
bool begins_with_http(const std::string& location);

}  // namespace qm
