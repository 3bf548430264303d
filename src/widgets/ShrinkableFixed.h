#pragma once

#include <gtkmm.h>

namespace qm {

// A panel whose children stand where they are put and which asks for no width of its own, so
// that a child sized from the panel's width never holds the window wider than it is.
class ShrinkableFixed : public Gtk::Fixed {
protected:
    void get_preferred_width_vfunc(int& minimum, int& natural) const override {
        minimum = natural = 0;
    }
};

}  // namespace qm
