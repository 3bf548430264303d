#pragma once
// The program's own pictures: the 16×16 tool pictures, the About box's 120×80 logo and
// the application icon, drawn as SVG and turned into PNG when the program is built.

#include <gdkmm/pixbuf.h>

namespace qm {

enum class ToolPicture { back, forward, stop, refresh, home, open_folder, go, print };

Glib::RefPtr<Gdk::Pixbuf> tool_picture_pixbuf(ToolPicture picture);
Glib::RefPtr<Gdk::Pixbuf> logo_pixbuf();
Glib::RefPtr<Gdk::Pixbuf> app_icon_pixbuf(int size);

}  // namespace qm
