#pragma once
// Windows laid out at fixed pixel positions need the font they were designed with and
// controls no larger than designed; both grow with the person's text size.

namespace Gtk {
class Window;
}

namespace qm {

// How much larger than designed the person's text is: their GTK font size and DPI setting
// against GTK's default of 10 points at 96 dpi, at which every designed size holds. Screen
// scaling (GDK_SCALE) is not part of it: GTK scales every pixel for that itself.
double text_scale();
// A designed pixel size at the person's text size.
int designed_size(int pixels);

// Gives every window the designed font ("ＭＳ Ｐゴシック", or the nearest metric-compatible
// face), 12 pixels at the default text size, made again when the font or DPI setting changes.
void use_designed_font();

// Gives `window` and everything in it the designed font, buttons whose padding fits a
// 21-pixel height and list rows as low as drawn (a list 143 pixels high shows ten rows).
void use_designed_look(Gtk::Window& window);

}  // namespace qm
