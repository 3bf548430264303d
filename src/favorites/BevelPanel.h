#pragma once
// A panel with a sunken outer and raised inner bevel. Its children sit at fixed positions
// counted from its outer edge, the bevel included.

#include <gtkmm/fixed.h>

namespace qm {

class BevelPanel : public Gtk::Fixed {
public:
    BevelPanel();

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

}  // namespace qm
