// Drops made with the pointer, through the display server's drag-and-drop: a window of the
// test's own is the source, and the main window on the real engine the target.
#include "base/GHandles.h"
#include "gui/MainWindowFixture.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <glibmm/convert.h>
#include <webkit2/webkit2.h>

#include <filesystem>

using namespace qmtest;

namespace {

// A small window at the screen's corner that a drag of `uri` starts from.
class DragSource : public Gtk::Window {
public:
    explicit DragSource(std::string uri) : uri_(std::move(uri)) {
        set_default_size(80, 80);
        move(0, 0);
        area_.drag_source_set({Gtk::TargetEntry("text/uri-list")}, Gdk::BUTTON1_MASK,
                              Gdk::ACTION_COPY | Gdk::ACTION_LINK);
        area_.signal_drag_data_get().connect([this](const Glib::RefPtr<Gdk::DragContext>&,
                                                    Gtk::SelectionData& data, guint,
                                                    guint) { data.set_uris({uri_}); });
        area_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_MOTION_MASK);
        add(area_);
        show_all();
    }

private:
    std::string uri_;
    Gtk::EventBox area_;
};

// The middle of `widget` on the screen.
void centre_of(Gtk::Widget& widget, int& x, int& y) {
    widget.get_window()->get_origin(x, y);
    const Gtk::Allocation area = widget.get_allocation();
    x += area.get_x() + area.get_width() / 2;
    y += area.get_y() + area.get_height() / 2;
}

// Presses the first button on `from`, moves in steps to `to` and lets go there, once the
// window dropped on (`to`'s) has heard the drag is over that point.
void drag_with_the_pointer(Gtk::Widget& from, Gtk::Widget& to) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    centre_of(from, x0, y0);
    centre_of(to, x1, y1);
    Gtk::Widget& target = *to.get_toplevel();
    int origin_x = 0, origin_y = 0;
    target.get_window()->get_origin(origin_x, origin_y);
    std::pair<int, int> over{-1, -1};
    qm::ScopedConnection heard = target.signal_drag_motion().connect(
        [&](const Glib::RefPtr<Gdk::DragContext>&, int x, int y, guint) {
            over = {x, y};
            return false;
        },
        false);
    auto move = [&](int x, int y) {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XFlush(display);
    };
    move(x0, y0);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    constexpr int kSteps = 12;
    for (int step = 1; step <= kSteps; ++step)
        move(x0 + (x1 - x0) * step / kSteps, y0 + (y1 - y0) * step / kSteps);
    move(x1 + 1, y1 + 1);
    const std::pair<int, int> last{x1 + 1 - origin_x, y1 + 1 - origin_y};
    EXPECT_TRUE(run_until([&] { return over == last; }))
        << "the drag was last over " << over.first << "," << over.second;
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

class DropE2E : public MainWindowTest {
protected:
    qm::MainWindow& start() {
        WindowOptions options;
        options.real_engine = true;
        options.args = {dir / "start"};
        qm::MainWindow& f = show(options);
        f.browser->signal_finished().connect(
            [this](const std::string& url) { done.push_back(url); });
        EXPECT_TRUE(run_until([&] { return !f.last_completed_location_.empty(); },
                              std::chrono::seconds(20)));
        return f;
    }
    std::vector<std::string> done;
};

// A file dropped on the page is chosen in its folder and shown through the file list; a
// folder dropped there shows its parent, and on the file list the folder itself. The engine
// never loads a dropped item by itself.
TEST_F(DropE2E, ADropOnThePageGoesThroughTheFolderPanes) {
    const std::string folder = dir / "docs";
    std::filesystem::create_directories(folder + "/inner");
    std::filesystem::create_directory(dir / "start");
    write_file(folder + "/dropped.html", "<!DOCTYPE html><title>Dropped</title><p>dropped");
    qm::MainWindow& f = start();
    qm::FileList& list = f.folder_panes().list();

    DragSource file(Glib::filename_to_uri(folder + "/dropped.html"));
    ASSERT_TRUE(qmtest::next_frame(file)) << "the drag's source was never drawn";
    drag_with_the_pointer(file, f.browser->widget());
    EXPECT_TRUE(run_until(
        [&] {
            return f.folder_panes().current_folder() == folder && list.selected_row() &&
                   list.item_path(*list.selected_row()) == folder + "/dropped.html";
        },
        std::chrono::seconds(20)))
        << "the file list shows " << f.folder_panes().current_folder();
    EXPECT_TRUE(run_until([&] { return !done.empty() && done.back() == folder + "/dropped.html"; },
                          std::chrono::seconds(20)));
    file.hide();

    DragSource inner(Glib::filename_to_uri(folder + "/inner"));
    ASSERT_TRUE(qmtest::next_frame(inner)) << "the drag's source was never drawn";
    const std::size_t documents = done.size();
    f.folder_panes().show_folder(dir / "start");
    drag_with_the_pointer(inner, f.browser->widget());
    EXPECT_TRUE(run_until([&] { return f.folder_panes().current_folder() == folder; }))
        << "the folder's parent is shown";
    drag_with_the_pointer(inner, list);
    EXPECT_TRUE(run_until([&] {
        return f.folder_panes().current_folder() == folder + "/inner" &&
               list.folder() == folder + "/inner" && list.loaded();
    })) << "dropped on the file list, the folder itself is opened";
    // The window would have asked once the list had its folder, and the engine is loading from
    // the moment it is asked to.
    EXPECT_FALSE(webkit_web_view_is_loading(dynamic_cast<qm::WebKitBrowser&>(*f.browser).view()))
        << "a load for a folder";
    EXPECT_EQ(done.size(), documents) << "nothing is loaded for a folder";
}

}  // namespace
