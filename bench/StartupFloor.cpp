// The floor of the start-up benchmark: the least a program can do to show "about:blank" in
// WebKitGTK, a bare gtkmm window holding one web view, with the engine set up as Quillmere
// sets it (no hardware acceleration, pages in the engine's sandbox), so that the difference is
// the program's own work. QM_FLOOR_SANDBOX=0 leaves the sandbox out, as the floor once was.

#include "FirstDocumentReport.h"
#include "base/Errors.h"
#include "base/GHandles.h"

#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>

namespace {

void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer report) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    qm::guarded([&] { static_cast<qmbench::FirstDocumentReport*>(report)->document_finished(); });
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    Gtk::Main::init_gtkmm_internals();

    auto settings = qm::GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    const char* sandbox = std::getenv("QM_FLOOR_SANDBOX");
    if (!sandbox || std::strcmp(sandbox, "0") != 0)
        webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
    Gtk::Window window;
    window.set_default_size(800, 600);
    // The window takes the view's floating reference and destroys it with itself.
    GtkWidget* view = webkit_web_view_new_with_settings(settings.get());
    gtk_container_add(GTK_CONTAINER(window.gobj()), view);
    window.show_all();

    qmbench::FirstDocumentReport report(window);
    qm::SignalHandler loadChanged(view, "load-changed", G_CALLBACK(load_changed), &report);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "about:blank");
    gtk_main();
    return 0;
}
