#include "app/App.h"

#include "base/Allocator.h"
#include "base/Errors.h"
#include "browser/engine/GraphicsDriver.h"
#include "browser/engine/WebKitBrowser.h"
#include "favorites/FavoritesEditor.h"
#include "mainwindow/AboutDialog.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MessageLanguage.h"
#include "mainwindow/StartLocation.h"
#include "settings/SettingsPath.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace qm {
namespace {

// GDK was told not to load GL; the engine then says at every start that GTK has none, which
// changes nothing for it (it composites in software). That one message is dropped.
GLogWriterOutput drop_the_engines_gl_notice(GLogLevelFlags level, const GLogField* fields,
                                            gsize count, gpointer data) {
    for (gsize i = 0; i < count; ++i)
        if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0 &&
            g_str_has_prefix(static_cast<const char*>(fields[i].value),
                             "Disabled hardware acceleration because GTK failed to initialize GL"))
            return G_LOG_WRITER_HANDLED;
    return g_log_writer_default(level, fields, count, data);
}

}  // namespace

Environment default_environment(const std::vector<std::string>& args) {
    Environment environment;
    environment.args = args;
    environment.settings_path = settings_file_path();
    environment.documents_folder = documents_folder;
    environment.make_browser = [] { return std::make_unique<WebKitBrowser>(); };
    return environment;
}

int run_quillmere(int argc, char** argv, const std::function<void(MainWindow&)>& started) {
    return_small_frees_at_once();
    Glib::set_application_name("Quillmere");
    g_set_prgname("quillmere");
    gtk_disable_setlocale();
    use_japanese_messages();
    // The window draws with cairo and the engine composites in software, so GDK need not load
    // the GL drivers while it opens the display (unless asked otherwise): 30 ms sooner to the
    // first page. The engine's processes do not inherit this; the engine notes at start that
    // GTK has no GL, which changes nothing for it.
    const bool gl_chosen = g_getenv("GDK_GL") != nullptr;
    if (!gl_chosen) g_setenv("GDK_GL", "disable", TRUE);
    const bool opened = gtk_init_check(&argc, &argv);
    if (!gl_chosen) {
        g_unsetenv("GDK_GL");
        static std::once_flag writerSet;  // GLib takes one writer per process
        std::call_once(writerSet,
                       [] { g_log_set_writer_func(drop_the_engines_gl_notice, nullptr, nullptr); });
    }
    if (!opened) {
        std::fprintf(stderr,
                     "quillmere: cannot open the display; Quillmere needs a graphical "
                     "session (is DISPLAY or WAYLAND_DISPLAY set?)\n");
        return 1;
    }
    // On a thread of its own: building the window loads no library as a rule, so it seldom waits
    // for this one.
    start_loading_graphics_driver();
    Gtk::Main::init_gtkmm_internals();
    install_exception_hook();

    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    MainWindow main_form(default_environment(args));
    std::optional<AboutDialog> about_dialog;
    main_form.set_about_dialog([&]() -> AboutDialog* {
        if (!about_dialog) about_dialog.emplace();
        return &*about_dialog;
    });
    std::optional<FavoritesEditor> favorites_editor;
    main_form.set_favorites_editor([&]() -> FavoritesEditor* {
        if (!favorites_editor) favorites_editor.emplace();
        return &*favorites_editor;
    });
    main_form.signal_hide().connect([] { gtk_main_quit(); });
    main_form.show();
    if (started) started(main_form);
    gtk_main();
    return 0;
}

}  // namespace qm
