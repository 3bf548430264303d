/*
 * Maps sizes to zoom factors and back through one ascending table.
 */
#include "browser/TextZoom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm {
namespace {

constexpr std::array<double, kTextZoomLevels> kFactors{0.7, 0.85, 1.0, 1.2, 1.45};

}  // namespace

double text_zoom_factor(int level) { return kFactors[std::clamp(level, 0, kTextZoomLevels - 1)]; }

// 0.9 gives level 1, being 0.05 from 0.85 but 0.1 from 1.0. An exact tie keeps the lower level.
int text_zoom_level(double factor) {
    int best = 0;
    for (int level = 1; level < kTextZoomLevels; ++level) {
        if (std::abs(kFactors[level] - factor) < std::abs(kFactors[best] - factor)) best = level;
    }
    return best;
}

}  // namespace qm
