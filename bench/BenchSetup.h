#pragma once
// What the benchmarks that run on a display set up alike.

#include <gtkmm.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qmbench {

// Opens the display and readies gtkmm; false, with a word on how to run it, when there is none.
inline bool open_display(int& argc, char**& argv, const char* script) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "needs a display (run it through scripts/%s)\n", script);
        return false;
    }
    Gtk::Main::init_gtkmm_internals();
    return true;
}

// `count` empty subfolders "Folder 0", "Folder 1"… in `folder`.
inline void make_folders(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i)
        if (::mkdir((folder + "/Folder " + std::to_string(i)).c_str(), 0755) != 0) std::abort();
}

}  // namespace qmbench
