#include "favorites/ScrollBarMetrics.h"

#include <gtkmm/adjustment.h>
#include <gtkmm/scrollbar.h>

namespace qm {

int vertical_scroll_bar_width() {
    Gtk::Scrollbar bar(Glib::RefPtr<Gtk::Adjustment>(), Gtk::ORIENTATION_VERTICAL);
    bar.show();  // a hidden widget asks for no room
    int minimum = 0, natural = 0;
    bar.get_preferred_width(minimum, natural);
    return natural;
}

}  // namespace qm
