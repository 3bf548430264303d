#pragma once
// Cleans HTML that came with a file (a note's raw HTML) down to what a rendered document needs:
// an allow-list of elements and attributes, as rendered notes on the web keep them. Nothing that
// runs, loads a page, styles, submits or moves content survives, so a note can neither steer the
// pane nor draw something that passes for the program's own bar.

#include <string>
#include <string_view>

namespace qm {

// The HTML with every tag rebuilt from the allow-list: an element not on it loses its tag (and,
// for scripts, styles and the like, its content), an attribute not on it is dropped, an address
// is kept only when relative or of a harmless scheme, comments and declarations go, and a "<"
// that opens no tag becomes text. The result holds no tag it did not write itself, so the engine
// reads it as it was checked. Linear in the input, whatever the input is.
std::string sanitize_html(std::string_view html);

}  // namespace qm
