#pragma once
// The page the browser pane shows in place of the engine's own when a load fails: what
// happened, in the program's language, and the address that failed.

#include <string>

namespace qm {

enum class LoadFailure {
    not_found,          // no such file, or a link to one that is gone
    access_denied,      // the file may not be read
    name_not_resolved,  // no server by that name, or no network to ask
    no_network,         // the network or the host cannot be reached
    refused,            // the server turned the connection away
    restricted_port,    // a port the engine never connects to (mail, name service...)
    unsupported,        // an address of a kind the engine cannot load
    other,
};

struct FailedLoad {
    LoadFailure kind = LoadFailure::other;
    // A local file's path (its own bytes), or the web address.
    std::string location;
    // The engine's own words, shown only where none of ours fit or as the detail of `cause`.
    std::string detail;
    // Our words for an `other` failure whose cause is a common one (a loop of links...).
    std::string cause;
};

// The failure's heading, such as "ファイルが見つかりません".
std::string failed_load_title(LoadFailure kind);

// A short Japanese page naming the failure and the address; every text taken from the load is
// escaped.
std::string failed_load_page(const FailedLoad& load);

}  // namespace qm
