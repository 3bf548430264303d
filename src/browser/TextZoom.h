#pragma once
// The five text sizes, 0 (smallest) to 4 (largest), as zoom factors of the page's text; size 2
// is 100 %.

namespace qm {

inline constexpr int kTextZoomLevels = 5;

// The zoom factor of a size 0..4; a size outside that range is clamped.
double text_zoom_factor(int level);
// The size whose factor is nearest to `factor`.
int text_zoom_level(double factor);

}  // namespace qm
