// Prints what assistive technology sees of a running program, read through AT-SPI as a screen
// reader reads it: one line per accessible object, "<depth> <role>\t<name>", the whole tree.
//
//   qm_atspi_dump <pid> <seconds>
//
// Waits up to <seconds> for the program to appear on the accessibility bus; exits with 1 when
// it never does.
#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void print_tree(AtspiAccessible* node, int depth) {
    gchar* role = atspi_accessible_get_role_name(node, nullptr);
    gchar* name = atspi_accessible_get_name(node, nullptr);
    std::string shown = name ? name : "";
    for (char& c : shown)
        if (c == '\n' || c == '\t') c = ' ';
    std::printf("%d %s\t%s\n", depth, role ? role : "?", shown.c_str());
    g_free(role);
    g_free(name);
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr)) {
            print_tree(child, depth + 1);
            g_object_unref(child);
        }
    }
}

AtspiAccessible* find_application(guint pid) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app) continue;
        if (atspi_accessible_get_process_id(app, nullptr) == pid)
            found = app;
        else
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <pid> <seconds>\n", argv[0]);
        return 2;
    }
    if (atspi_init() < 0) return 1;
    const guint pid = static_cast<guint>(std::atol(argv[1]));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    AtspiAccessible* app = nullptr;
    while (!(app = find_application(pid))) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "qm_atspi_dump: process %u is not on the accessibility bus\n",
                         pid);
            return 1;
        }
        g_usleep(100 * 1000);
    }
    print_tree(app, 0);
    g_object_unref(app);
    std::fflush(stdout);
    return 0;
}
