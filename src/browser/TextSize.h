#pragma once
// The five text sizes, 0 (smallest) to 4 (largest), as the text-size submenu marks them and as
// zoom factors of the page's text; size 2 is 100 %.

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

// The zoom factor of a size 0..4; a size outside that range is clamped.
double text_zoom_factor(int size);
// The size whose factor is nearest to `factor`.
int text_zoom_level(double factor);

}  // namespace qm
