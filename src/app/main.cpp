#include <gtkmm.h>

#include <cstdio>

int main(int argc, char** argv) {
    Glib::set_application_name("Quillmere");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "quillmere: cannot open the display; Quillmere needs a graphical "
                             "session (is DISPLAY or WAYLAND_DISPLAY set?)\n");
        return 1;
    }
    auto app = Gtk::Application::create("org.quillmere.Quillmere", Gio::APPLICATION_NON_UNIQUE);
    Gtk::Window window;
    window.set_title("Quillmere");
    window.set_default_size(800, 600);
    app->run(window);
    return 0;
}
