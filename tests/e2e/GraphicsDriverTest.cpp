// The GL driver loaded ahead of the engine is the one the engine then uses, not a second copy
// beside it. GTK is opened without GL, as the program opens it, so that nothing but the engine
// and the early loading brings the driver in.
#include "BrowserHarness.h"
#include "browser/engine/context/GraphicsDriver.h"

#include <dlfcn.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <link.h>

#include <cstdio>
#include <string>

namespace {

// How many GL drivers are loaded. Mesa's drivers are one file under several names, which the
// dynamic linker loads once whatever name it is asked for.
int loaded_drivers() {
    int found = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) ++*static_cast<int*>(data);
            return 0;
        },
        &found);
    return found;
}

TEST(GraphicsDriver, TheEngineTakesTheDriverLoadedBeforeItInsteadOfASecondCopy) {
    const std::string path = qm::graphics_driver_path();
    if (path.empty() || !g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
        GTEST_SKIP() << "no Mesa GL driver on this machine";
    ASSERT_EQ(loaded_drivers(), 0) << "GTK was opened without GL";

    ASSERT_TRUE(qm::load_graphics_driver());
    EXPECT_EQ(loaded_drivers(), 1);

    qmtest::TempDir dir;
    qmtest::write_file(dir / "page.html", "<p>shown</p>");
    qmtest::BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "page.html"));
    EXPECT_EQ(h.evaluate("document.body.innerText"), "shown");
    EXPECT_EQ(loaded_drivers(), 1) << "the engine loaded a driver of its own";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    g_setenv("GDK_GL", "disable", TRUE);
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "these tests need a display (run them through scripts/test)\n");
        return 1;
    }
    g_unsetenv("GDK_GL");
    Gtk::Main::init_gtkmm_internals();
    return RUN_ALL_TESTS();
}
