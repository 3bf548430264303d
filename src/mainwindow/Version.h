#pragma once
// The About box: a fixed dialog with the logo, the program's name, version and notice.

#include <gtkmm.h>

#include <optional>

namespace qm {

class TfrmVersion : public Gtk::Dialog {
public:
    TfrmVersion();

    // Shows the box modally: centred on `owner` the first time, where it last stood afterwards.
    int ShowModal(Gtk::Window& owner);

    Gtk::Fixed pnlClient;
    Gtk::Image imgApplication;
    Gtk::Label lblApplication, lblVersion, lblCopyright;
    Gtk::Button btnOK;

private:
    bool on_key_press_event(GdkEventKey* event) override;
    std::optional<std::pair<int, int>> FLastPosition;
};

// Where a dialog of `size` stands centred on `owner` (outer bounds); negative coordinates are 0.
std::pair<int, int> CentredOn(int ownerLeft, int ownerTop, int ownerWidth, int ownerHeight,
                              int width, int height);

}  // namespace qm
