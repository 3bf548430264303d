#pragma once

namespace qm {

// The width a vertical scroll bar takes beside a list, in pixels.
int VerticalScrollBarWidth();

}  // namespace qm
