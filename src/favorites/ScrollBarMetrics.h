#pragma once

namespace qm {

// The width a vertical scroll bar takes beside a list, in pixels.
int vertical_scroll_bar_width();

}  // namespace qm
