#pragma once
// The ports the engine never connects to (the web's list of "bad ports": mail, name service,
// remote shells...). The engine drops a load to one without a word, so the program says so.

#include <string>

namespace qm {

// Whether `uri` is a web address (http, https) whose port is on that list.
bool has_restricted_port(const std::string& uri);

}  // namespace qm
