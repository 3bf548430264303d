#pragma once

#include <string>

namespace qm {

// text that GTK can show: valid UTF-8 as it is, anything else with the invalid bytes replaced,
// so that a name that is not UTF-8 neither crashes a widget nor vanishes.
std::string display_text(const std::string& text);

}  // namespace qm
