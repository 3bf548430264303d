#include "platform/ModalHook.h"

#include "platform/Errors.h"

namespace qm {
namespace {

ModalHook& Hook() {
    static ModalHook hook;
    return hook;
}

}  // namespace

ModalHook SetModalHook(ModalHook hook) { return std::exchange(Hook(), std::move(hook)); }

int RunModal(Gtk::Dialog& dialog) {
    sigc::connection shown;
    if (Hook()) {
        shown = dialog.signal_map().connect([&dialog] {
            // Answer from the main loop, once the dialog's own loop runs.
            Glib::signal_idle().connect_once([&dialog] { Guarded([&] { Hook()(dialog); }); });
        });
    }
    int response = dialog.run();
    shown.disconnect();
    dialog.hide();
    return response;
}

}  // namespace qm
