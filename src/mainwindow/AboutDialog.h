#pragma once
// The About box: a fixed dialog with the logo, the program's name, version and notice.

#include <gtkmm.h>

#include <optional>

namespace qm {

class AboutDialog : public Gtk::Dialog {
public:
    AboutDialog();

    // Shows the box modally: centred on `owner` the first time, where it last stood afterwards.
    int show_modal(Gtk::Window& owner);

    Gtk::Fixed content;
    Gtk::Image picture;
    Gtk::Label name_label, version_label, copyright_label;
    Gtk::Button ok_button;

private:
    bool on_key_press_event(GdkEventKey* event) override;
    std::optional<std::pair<int, int>> last_position_;
};

// Where a dialog of `size` stands centred on `owner` (outer bounds); negative coordinates are 0.
std::pair<int, int> centred_on(int ownerLeft, int ownerTop, int ownerWidth, int ownerHeight,
                              int width, int height);

}  // namespace qm
