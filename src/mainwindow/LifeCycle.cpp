#include "mainwindow/StartLocation.h"
#include "mainwindow/MainWindow.h"

namespace qm {

void install_exception_hook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Glib::add_exception_handler([] { report_error(std::current_exception()); });
}

void MainWindow::start_up() {
    last_completed_location_.clear();
    install_exception_hook();
    set_application_error_handler([this](std::exception_ptr error) { on_application_error(error); });
    quietly([&] {
        std::string rememberedFolder;
        load_settings(rememberedFolder);
        load_favorite_folders(favorites_menu);
        StartLocation start =
            resolve_start_location(environment_.args, rememberedFolder, environment_.documentsFolder);
        if (start.isFile) file_list.set_sensitive(true);
        open_location(start.path);
        browser->navigate("about:blank");
    });
}

void MainWindow::shut_down() {
    if (closed_) return;
    closed_ = true;
    save_settings();
}

}  // namespace qm
