/*
 * Runs a window in a nested main loop until it answers or is hidden, then hides it and returns the
 * response. The run's state is a local of run_modal, published as data on the window, where
 * end_modal and runs_modal find it. The last position is kept under a second key and so lasts as
 * long as the window object.
 */
#include "widgets/Modal.h"

#include "base/Errors.h"
#include "widgets/Placement.h"

#include "base/GHandles.h"

#include <glibmm/main.h>
#include <gtkmm/dialog.h>

namespace qm {
namespace {

constexpr const char* kRunKey = "qm-modal-run";
constexpr const char* kPlaceKey = "qm-modal-place";

struct ModalRun {
    Glib::RefPtr<Glib::MainLoop> loop = Glib::MainLoop::create();
    int response = Gtk::RESPONSE_NONE;
};

struct Place {
    int x = 0, y = 0;
};

ModalHook& installed_hook() {
    static ModalHook hook;
    return hook;
}

GObject* object_of(Gtk::Window& window) { return G_OBJECT(window.gobj()); }

}  // namespace

ModalHook set_modal_hook(ModalHook hook) {
    return std::exchange(installed_hook(), std::move(hook));
}

int run_modal(Gtk::Window& window, Gtk::Window* owner) {
    if (owner) window.set_transient_for(*owner);
    window.set_modal(true);
    if (auto* place = static_cast<Place*>(g_object_get_data(object_of(window), kPlaceKey))) {
        window.move(place->x, place->y);
    } else if (owner) {
        place_centred_over(window, *owner);
    } else {
        place_centred_on_screen(window);
    }

    ModalRun run;
    g_object_set_data(object_of(window), kRunKey, &run);
    ScopedConnection answered, hidden, shown;
    if (auto* dialog = dynamic_cast<Gtk::Dialog*>(&window)) {
        answered = dialog->signal_response().connect([&run](int response) {
            run.response = response;
            run.loop->quit();
        });
    }
    hidden = window.signal_hide().connect([&run] { run.loop->quit(); });
    if (installed_hook()) {
        shown = window.signal_map().connect([&window] {
            // Answer from the main loop, once the window's own loop runs.
            Glib::signal_idle().connect_once(
                [&window] { guarded([&] { installed_hook()(window); }); });
        });
    }
    window.show();
    // A window hidden again during show() has already made its quit request; a loop started
    // afterwards would miss it and go on waiting.
    if (window.get_visible()) run.loop->run();
    // The handlers hold a reference to the local run, so they are disconnected before it goes out
    // of scope.
    answered.reset();
    hidden.reset();
    shown.reset();
    g_object_set_data(object_of(window), kRunKey, nullptr);

    // Read before hiding, while the window still has its place on the screen. Storing a new Place
    // frees the previous one through the destroy function.
    auto* place = new Place;
    window.get_position(place->x, place->y);
    g_object_set_data_full(object_of(window), kPlaceKey, place,
                           [](gpointer data) { delete static_cast<Place*>(data); });
    window.hide();
    window.set_modal(false);
    return run.response;
}

void end_modal(Gtk::Window& window, int response) {
    auto* run = static_cast<ModalRun*>(g_object_get_data(object_of(window), kRunKey));
    // Once quit, the loop no longer counts as running, so a second call cannot replace the first
    // answer.
    if (!run || !run->loop->is_running()) return;
    run->response = response;
    run->loop->quit();
}

bool runs_modal(GtkWindow* window) {
    return g_object_get_data(G_OBJECT(window), kRunKey) != nullptr;
}

}  // namespace qm
