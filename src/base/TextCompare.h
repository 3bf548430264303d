#pragma once

#include <string>

namespace qm {

// Whether two texts are equal ignoring letter case under the user's locale (Unicode case
// folding). text that is not valid UTF-8 has no letter case we can trust and is compared
// byte for byte.
bool same_text_ignoring_case(const std::string& a, const std::string& b);

}  // namespace qm
