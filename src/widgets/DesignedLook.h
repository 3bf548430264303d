#pragma once
// Windows laid out at fixed pixel positions need the font they were designed with and
// controls no larger than designed.

namespace Gtk {
class Window;
}

namespace qm {

// Gives `window` and everything in it the designed font ("ＭＳ Ｐゴシック" 12 px, or the
// nearest metric-compatible face), buttons whose padding fits a 21-pixel height and list rows
// as low as drawn (a list 143 pixels high shows ten rows).
void use_designed_look(Gtk::Window& window);

}  // namespace qm
