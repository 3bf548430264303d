#pragma once
// Comparing file names as a person reads them: letter case ignored under the user's locale.

#include <string>

namespace qm {

// True when the two names are equal ignoring case under the user's locale. Names that are not
// valid UTF-8 have no letters to fold and are compared byte for byte.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace qm
