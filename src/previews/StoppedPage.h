#pragma once
// The page the browser pane shows, under the page's own address, in place of a page whose web
// process was ended because it stopped answering or used too much memory.

#include <string>

namespace qm {

enum class StopReason { kUnresponsive, kMemory, kCrashed };

std::string stopped_page(const std::string& address, StopReason reason);

}  // namespace qm
