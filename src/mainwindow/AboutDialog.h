#pragma once
// The About box: a fixed dialog with the logo, the program's name, version and notice.

#include <gtkmm.h>

#include <optional>

namespace qm {

class AboutDialog : public Gtk::Dialog {
public:
    AboutDialog();

    Gtk::Fixed content;
    Gtk::Image picture;
    Gtk::Label name_label, version_label, copyright_label;
    Gtk::Button ok_button;

private:
    bool on_key_press_event(GdkEventKey* event) override;
};

}  // namespace qm
