// Saves the layout and the favourites over and over, for the kill test: a main window on the
// settings file given, alternating between two layouts and two favourites lists.
//
//   qm_save_loop <settings file> <documents folder> [<cycles> <record folder>]
//
// without a count it says "ready" on standard output after the first cycle and goes on until
// it is killed. with one it runs that many cycles and, after every save, copies the settings
// file into the record folder as state-0, state-1 and so on.
#include "favorites/FavoritesEditor.h"
#include "mainwindow/MainWindow.h"
#include "support/FakeBrowser.h"

#include <gtkmm.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

void record(const std::string& settings, const std::string& folder, int index) {
    std::filesystem::copy_file(settings, folder + "/state-" + std::to_string(index),
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s <settings> <documents> [<cycles> <record folder>]\n",
                     argv[0]);
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) return 1;
    Gtk::Main::init_gtkmm_internals();
    const std::string settings = argv[1];
    const long cycles = argc == 5 ? std::stol(argv[3]) : -1;

    qm::Environment environment;
    environment.settings_path = settings;
    environment.screen = Gdk::Rectangle(0, 0, 1280, 1024);
    environment.documents_folder = [documents = std::string(argv[2])] { return documents; };
    environment.make_browser = [] { return std::make_unique<qm::FakeBrowser>(); };
    qm::MainWindow window(std::move(environment));
    qm::FavoritesEditor editor;
    window.set_favorites_editor([&] { return &editor; });

    for (long cycle = 0; cycles < 0 || cycle < cycles; ++cycle) {
        const bool second = cycle % 2 == 1;
        window.menu().tool_bar_item.set_checked(second);
        window.save_layout();
        if (cycles >= 0) record(settings, argv[4], static_cast<int>(2 * cycle));
        editor.clear_folders();
        for (int i = 1; i <= 20; ++i)
            editor.append_folder(std::string(second ? "/second/" : "/first/") + std::to_string(i) +
                                 std::string(40, 'f'));
        window.favorites().save(editor.folders());
        if (cycles >= 0) record(settings, argv[4], static_cast<int>(2 * cycle + 1));
        if (cycle == 0 && cycles < 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
    return 0;
}
