/*
 * Bounds the engine's size by kTextZoomLevels, the length of the zoom factor table.
 */
#include "browser/TextSize.h"

#include "browser/TextZoom.h"

namespace qm {

int text_size_to_mark(std::optional<int> engineSize) {
    if (!engineSize || *engineSize < 0 || *engineSize >= kTextZoomLevels) return kFallbackTextSize;
    return *engineSize;
}

}  // namespace qm
