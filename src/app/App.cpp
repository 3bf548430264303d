#include "app/App.h"

#include "app/StartLocation.h"
#include "mainwindow/Main.h"
#include "favorites/PathForm.h"
#include "mainwindow/Version.h"
#include "platform/Errors.h"
#include "platform/WebKitBrowser.h"
#include "settings/SettingsPath.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace qm {

TEnvironment DefaultEnvironment(const std::vector<std::string>& args) {
    TEnvironment environment;
    environment.args = args;
    environment.settingsPath = SettingsFilePath();
    environment.documentsFolder = DocumentsFolder;
    environment.makeBrowser = [] { return std::make_unique<WebKitBrowser>(); };
    return environment;
}

int RunQuillmere(int argc, char** argv, const std::function<void(TMainForm&)>& started) {
    Glib::set_application_name("Quillmere");
    g_set_prgname("quillmere");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "quillmere: cannot open the display; Quillmere needs a graphical "
                             "session (is DISPLAY or WAYLAND_DISPLAY set?)\n");
        return 1;
    }
    Gtk::Main::init_gtkmm_internals();
    InstallExceptionHook();

    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    TMainForm MainForm(DefaultEnvironment(args));
    TfrmVersion frmVersion;
    MainForm.SetVersionForm(&frmVersion);
    TPathForm PathForm;
    MainForm.SetPathForm(&PathForm);
    MainForm.signal_hide().connect([] { gtk_main_quit(); });
    MainForm.show();
    if (started) started(MainForm);
    gtk_main();
    return 0;
}

}  // namespace qm
