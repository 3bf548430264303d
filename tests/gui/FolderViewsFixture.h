#pragma once
// A window holding a linked folder tree and file list over a temporary folder, and the error
// hook's reports.

#include "base/Errors.h"
#include "base/FileSystem.h"
#include "folders/views/FileList.h"
#include "folders/views/FolderPanes.h"
#include "folders/views/FolderTree.h"

#include "support/Frames.h"
#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qmtest {

class FolderViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qm::set_application_error_handler(
            [this](std::exception_ptr error) { reported.push_back(qm::error_message(error)); });
        box.pack_start(tree, true, true);
        box.pack_start(list, true, true);
        window.add(box);
        window.set_default_size(600, 700);
        link.emplace(tree, list);
        window.show_all();
    }
    void TearDown() override { qm::set_application_error_handler(nullptr); }

    // Moves the tree and waits till it is there and has read what the move expanded: these
    // tests are about where the tree goes, not about how long a reading may take.
    void reach(const std::string& path) {
        tree.set_path(path);
        EXPECT_TRUE(run_until([&] { return !tree.moving_to_path() && !tree.reading(); }));
    }

    bool wait_loaded() {
        return run_until([&] { return list.loaded(); });
    }

    // The shown names of the list's rows, in order.
    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        for (int row = 0; row < list.row_count(); ++row) names.push_back(list.shown_name(row));
        return names;
    }

    void make_folder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

    // Delivers a mouse button press to a view's rows, as the window system would.
    static void press(Gtk::TreeView& view, double x, double y, guint button,
                      GdkEventType type = GDK_BUTTON_PRESS) {
        GdkEvent* press = gdk_event_new(type);
        press->button.window = GDK_WINDOW(g_object_ref(view.get_bin_window()->gobj()));
        press->button.button = button;
        press->button.x = x;
        press->button.y = y;
        press->button.time = GDK_CURRENT_TIME;
        gdk_event_set_device(
            press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_widget_event(GTK_WIDGET(view.gobj()), press);
        gdk_event_free(press);
    }

    std::vector<std::string> reported;
    Gtk::Window window;
    Gtk::Box box{Gtk::ORIENTATION_VERTICAL};
    qm::FolderTree tree;
    qm::FileList list;
    std::optional<qm::FolderPanes::Link> link;  // what FolderPanes ties them with
    TempDir dir;
};

}  // namespace qmtest
