#pragma once
// Answers the program's modal windows in place of a person: message boxes go to `boxes`, any
// other dialog to `dialogs`. Windows that neither wants run as they would for a person.

#include "widgets/MessageDialog.h"
#include "widgets/Modal.h"

#include <gtkmm/dialog.h>

#include <functional>

namespace qmtest {

inline void answer_modal_windows(std::function<void(qm::MessageDialog&)> boxes,
                                 std::function<void(Gtk::Dialog&)> dialogs = {}) {
    qm::set_modal_hook([boxes, dialogs](Gtk::Window& window) {
        if (auto* box = dynamic_cast<qm::MessageDialog*>(&window)) {
            if (boxes) boxes(*box);
        } else if (auto* dialog = dynamic_cast<Gtk::Dialog*>(&window)) {
            if (dialogs) dialogs(*dialog);
        }
    });
}

inline void stop_answering_modal_windows() { qm::set_modal_hook({}); }

}  // namespace qmtest
