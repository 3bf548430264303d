#pragma once
// The text-size submenu's rules that need no widget.

#include <optional>
#include <string>
#include <variant>

namespace qm {

// The size marked whenever the engine's own cannot be had.
inline constexpr int kFallbackTextSize = 1;

// The engine's answer (its OleVariant) as an integer: empty reads as 0, an integer as itself,
// text as the integer it spells in the toolkit's grammar; nothing for any other text.
std::optional<int> variant_to_integer(const std::variant<std::monostate, int, std::string>& value);

}  // namespace qm
