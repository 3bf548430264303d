/*
 * Draws a groove border around a container with fixed child positions: the constructor sets the
 * border as CSS on this widget's own style context, and the draw handler paints it.
 */
#include "favorites/BevelPanel.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace qm {

BevelPanel::BevelPanel() {
    auto css = Gtk::CssProvider::create();
    css->load_from_data("* { border: 2px groove alpha(currentColor, 0.35); }");
    get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

bool BevelPanel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    auto style = get_style_context();
    style->render_background(cr, 0, 0, get_allocated_width(), get_allocated_height());
    style->render_frame(cr, 0, 0, get_allocated_width(), get_allocated_height());
    // Children are drawn last, so the background can't cover them.
    return Gtk::Fixed::on_draw(cr);
}

}  // namespace qm
