// main() of the end-to-end tests that need a desktop of their own (see TestDesktop.h). The
// environment is set before GTK and GIO read it, and the folder goes when the tests end.
#include "TestDesktop.h"
#include "base/GHandles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// Builds a throwaway desktop under a temporary folder, points the environment at it, starts GTK
// and runs the tests. The folders come first because the later steps write into them. The pieces
// refer to one another by name: a file ending in kRecordedExtension gets the type
// application/x-quillmere-test, mimeapps.list gives that type to quillmere-test-recorder.desktop,
// and its Exec line runs bin/record, which notes the file in home/opened.txt. Renaming one link
// means renaming it in the others.
void make_folders(const std::string& root) {
    for (const char* sub :
         {"home/Downloads", "config", "data/applications", "data/mime/packages", "cache", "bin"})
        std::filesystem::create_directories(root + "/" + sub);
}

// Each run of the script appends its first argument as one line, so the record shows how often it
// ran and with which names.
void write_recording_program(const std::string& root) {
    const std::string program = root + "/bin/record";
    // Given its file as an argument, never through a shell's reading of the name.
    qmtest::write_file(program,
                       "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + root + "/home/opened.txt'\n");
    ::chmod(program.c_str(), 0755);
    // Exec holds the full path, so bin need not be on PATH, and %f stands for a single file.
    qmtest::write_file(
        root + "/data/applications/quillmere-test-recorder.desktop",
        "[Desktop Entry]\nType=Application\nName=Quillmere test recorder\nNoDisplay=true\n"
        "Exec=" +
            program + " %f\nMimeType=application/x-quillmere-test;\n");
    qmtest::write_file(
        root + "/config/mimeapps.list",
        "[Default Applications]\napplication/x-quillmere-test=quillmere-test-recorder.desktop\n");
}

bool register_recorded_type(const std::string& root) {
    qmtest::write_file(
        root + "/data/mime/packages/quillmere-test.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-quillmere-test\">\n"
        "    <comment>Quillmere test document</comment>\n"
        "    <glob pattern=\"*" +
            std::string(qmtest::kRecordedExtension) +
            "\"/>\n"
            "  </mime-type>\n</mime-info>\n");
    std::string mimeFolder = root + "/data/mime";
    // The argument array wants writable char pointers, hence the named local string and its
    // data().
    char* argv[] = {const_cast<char*>("update-mime-database"), mimeFolder.data(), nullptr};
    gint status = 0;
    qm::GErrorPtr error;
    if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr, &status, qm::out_ptr(error))) {
        std::fprintf(stderr, "update-mime-database: %s\n", error->message);
        return false;
    }
    // A program that started but exited with an error also counts as failure, and main then stops
    // before any test.
    return g_spawn_check_wait_status(status, nullptr);
}

void use_desktop(const std::string& root) {
    g_setenv("HOME", (root + "/home").c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), TRUE);
    g_setenv("XDG_DATA_HOME", (root + "/data").c_str(), TRUE);
    g_setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), TRUE);
    // $HOME is written literally and expanded by whoever reads the file.
    qmtest::write_file(root + "/config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto desktop = std::make_unique<qmtest::TempDir>();
    make_folders(desktop->path());
    use_desktop(desktop->path());
    write_recording_program(desktop->path());
    if (!register_recorded_type(desktop->path())) return 1;
    // Unlike gtk_init, this returns false without a display, so the message can be printed.
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "these tests need a display (run them through scripts/test)\n");
        return 1;
    }
    // GTK was started through its C function, so gtkmm's own type wrappers still have to be
    // registered before a test makes a widget.
    Gtk::Main::init_gtkmm_internals();
    return RUN_ALL_TESTS();
}
