#pragma once
// The text-size submenu's rules that need no widget.

#include <optional>

namespace qm {

inline constexpr int kTextSizeCount = 5;
// The page's own size, which Ctrl+0 goes back to.
inline constexpr int kMediumTextSize = 2;

// The size marked whenever the engine's own cannot be had.
inline constexpr int kFallbackTextSize = 1;

// The entry to mark for the engine's size: that size when it is one of the five (0..4), the
// fallback when it is none of them or could not be read.
int text_size_to_mark(std::optional<int> engineSize);

}  // namespace qm
