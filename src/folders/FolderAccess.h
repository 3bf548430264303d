#pragma once
// Why a folder cannot be listed, in words for the status bar.

#include <string>

namespace qm {

// "アクセスが拒否されました" when the system refuses access; otherwise the system's own message
// for `error` (an errno value), in the program's language where the system has it.
std::string folder_error_text(int error);

}  // namespace qm
