/*
 * Turns a size into a zoom factor and back through one table, and picks the menu entry to mark.
 */
#include "browser/TextSize.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm {
namespace {

constexpr std::array<double, kTextSizeCount> kFactors{0.7, 0.85, 1.0, 1.2, 1.45};

}  // namespace

int text_size_to_mark(std::optional<int> engineSize) {
    if (!engineSize || *engineSize < 0 || *engineSize >= kTextSizeCount) return kFallbackTextSize;
    return *engineSize;
}

double text_zoom_factor(int size) { return kFactors[std::clamp(size, 0, kTextSizeCount - 1)]; }

// Starts from size 0 and moves only to a strictly nearer factor: 1.3 gives 3, 2.0 gives 4.
int text_zoom_level(double factor) {
    int best = 0;
    for (int size = 1; size < kTextSizeCount; ++size) {
        if (std::abs(kFactors[size] - factor) < std::abs(kFactors[best] - factor)) best = size;
    }
    return best;
}

}  // namespace qm
