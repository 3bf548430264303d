#include "widgets/Modal.h"

#include "base/Errors.h"
#include "base/GHandles.h"

namespace qm {
namespace {

ModalHook& installed_hook() {
    static ModalHook hook;
    return hook;
}

}  // namespace

ModalHook set_modal_hook(ModalHook hook) { return std::exchange(installed_hook(), std::move(hook)); }

int run_modal(Gtk::Dialog& dialog) {
    ScopedConnection shown;
    if (installed_hook()) {
        shown = dialog.signal_map().connect([&dialog] {
            // Answer from the main loop, once the dialog's own loop runs.
            Glib::signal_idle().connect_once([&dialog] { guarded([&] { installed_hook()(dialog); }); });
        });
    }
    int response = dialog.run();
    shown.reset();
    dialog.hide();
    return response;
}

}  // namespace qm
