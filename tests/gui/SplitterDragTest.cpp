// The splitters dragged with the mouse, through GTK's own handling of a paned's handle.
#include "MainWindowFixture.h"
#include "base/GHandles.h"
#include "ini/IniFile.h"
#include "support/GuiEvents.h"
#include "support/PointerInput.h"

#include <gdk/gdkx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using qmtest::MainWindowTest;
using qmtest::run_until;
using qmtest::screen_point;

class SplitterDrag : public MainWindowTest {};

// Each splitter dragged past the window's edge holds its pane at 30 pixels while the button is
// still down, and 30 is what the window saves.
TEST_F(SplitterDrag, APaneDraggedToTheEdgeKeepsThirtyPixels) {
    struct Case {
        const char* key;
        bool horizontal;
        int steps;  // one jump, or a steady drag
    };
    for (const Case c : {Case{"Tree", true, 1}, Case{"ListTop", false, 1}, Case{"Tree", true, 12},
                         Case{"ListTop", false, 12}}) {
        SCOPED_TRACE(std::string(c.key) + " in " + std::to_string(c.steps) + " moves");
        qm::MainWindow& f = show();
        Gtk::Paned& paned = c.horizontal ? f.main_paned : f.left_paned;
        Gtk::Widget& pane = c.horizontal ? static_cast<Gtk::Widget&>(f.left_panel) : f.tree_panel;
        ASSERT_TRUE(run_until([&] { return paned.get_position() > 100; }));
        ASSERT_TRUE(qmtest::wait_until_placed(f)) << "the window never settled";
        auto size = [&] {
            return c.horizontal ? pane.get_allocated_width() : pane.get_allocated_height();
        };
        // The middle of the handle, and a point well beyond the window's edge on that side.
        const int along =
            c.horizontal ? paned.get_allocated_height() / 2 : paned.get_allocated_width() / 2;
        const int handle = paned.get_position() + 2;
        const Gdk::Point from =
            c.horizontal ? screen_point(paned, handle, along) : screen_point(paned, along, handle);
        const Gdk::Point edge = screen_point(f, 0, 0);
        ASSERT_GE(c.horizontal ? edge.get_x() : edge.get_y(), 40) << "room beyond the edge";
        const Gdk::Point to = c.horizontal ? Gdk::Point(edge.get_x() - 30, from.get_y())
                                           : Gdk::Point(from.get_x(), edge.get_y() - 30);

        // Every place the splitter takes and every size the pane gets while the button is down.
        int leastPosition = paned.get_position(), leastSize = size();
        qm::ScopedConnection moved = paned.property_position().signal_changed().connect(
            [&] { leastPosition = std::min(leastPosition, paned.get_position()); });
        qm::ScopedConnection sized = pane.signal_size_allocate().connect(
            [&](Gtk::Allocation&) { leastSize = std::min(leastSize, size()); });
        std::string why;
        ASSERT_TRUE(qmtest::drag_pointer(
            from, to, c.steps,
            [&] {
                EXPECT_TRUE(run_until([&] { return paned.get_position() == 30 && size() == 30; }))
                    << "at the edge, the button down: position " << paned.get_position()
                    << ", pane " << size();
            },
            &why))
            << "GTK never saw the pointer input: " << why << "; ours is window "
            << GDK_WINDOW_XID(f.get_window()->gobj());
        moved.reset();
        sized.reset();
        EXPECT_EQ(leastPosition, 30);
        EXPECT_EQ(leastSize, 30);
        EXPECT_TRUE(run_until([&] { return paned.get_position() == 30 && size() == 30; }))
            << "after the release: position " << paned.get_position() << ", pane " << size();

        qmtest::send_close(f);
        EXPECT_EQ(qm::IniFile(settings_path()).read_integer("Window", c.key, 0), 30);
        window.reset();
        std::filesystem::remove(settings_path());
    }
}

}  // namespace
