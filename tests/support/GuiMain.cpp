// main() of the test programs that need a display: GTK is initialised once before the tests.
#include "folders/views/FolderTree.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "these tests need a display (run them through scripts/test)\n");
        return 1;
    }
    Gtk::Main::init_gtkmm_internals();
    // Tests check the tree straight after moving it; on a loaded machine a folder's reading
    // could otherwise come in a turn of the main loop later. The tests of a late reading
    // shorten the wait themselves.
    qm::FolderTree::set_reading_wait(std::chrono::seconds(10));
    return RUN_ALL_TESTS();
}
