#pragma once

#include <gtkmm.h>

namespace qm {

// A vertical box whose least height is the one asked for it, not its children's: a scrolled
// view asks for more until its first layout, and a splitter set to the least height before
// then would keep what it asked.
class HeldHeightBox : public Gtk::Box {
public:
    HeldHeightBox() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {}

protected:
    void get_preferred_height_vfunc(int& minimum, int& natural) const override {
        Gtk::Box::get_preferred_height_vfunc(minimum, natural);
        int width = -1, height = -1;
        get_size_request(width, height);
        if (height < 0) return;
        minimum = height;
        if (natural < minimum) natural = minimum;
    }
};

}  // namespace qm
