// The file list's items handed to other programs as a file manager hands them: dragged out as
// their addresses, copied to the clipboard as files, and opened with a program chosen from
// GTK's application chooser. Each is read by another process, as that program would read it.
#include "FolderViewsFixture.h"
#include "base/GHandles.h"

#include "support/GuiEvents.h"
#include "support/ModalAnswers.h"
#include "support/OtherProgram.h"
#include "support/PointerInput.h"

#include <glibmm/miscutils.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>

#ifndef QM_DROP_TARGET
#error "QM_DROP_TARGET names the program that takes the drop"
#endif

namespace qmtest {
namespace {

// This process's own programs and choices of program: a viewer for text that writes down what
// it was given, recommended for text/plain, in folders set before GTK learns where they are.
const std::string kOwnPrograms = [] {
    char made[] = "/tmp/qm-programs-XXXXXX";
    const std::string root = ::mkdtemp(made) ? made : "/tmp";
    std::filesystem::create_directories(root + "/data/applications");
    std::filesystem::create_directories(root + "/config");
    write_file(root + "/opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + root +
                                        "/opening'\nmv '" + root + "/opening' '" + root +
                                        "/opened.txt'\n");
    std::filesystem::permissions(root + "/opener.sh", std::filesystem::perms::owner_all);
    write_file(root + "/data/applications/qm-test-opener.desktop",
               "[Desktop Entry]\nType=Application\nName=テスト用ビューア\nExec=" + root +
                   "/opener.sh %f\nMimeType=text/plain;\n");
    write_file(root + "/config/mimeapps.list",
               "[Added Associations]\ntext/plain=qm-test-opener.desktop;\n");
    g_setenv("XDG_DATA_HOME", (root + "/data").c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), TRUE);
    std::atexit([] { std::filesystem::remove_all(kOwnPrograms); });
    return root;
}();

class FilesBetweenPrograms : public FolderViewsTest {
protected:
    // The list showing `names` in a folder of their own, the first of them selected.
    void show_files(const std::vector<std::string>& names) {
        make_folder(dir / "共有");
        for (const std::string& name : names) write_file(dir / ("共有/" + name), "x");
        reach(dir / "共有");
        ASSERT_TRUE(wait_loaded());
        ASSERT_EQ(list.row_count(), static_cast<int>(names.size()));
        list.select_row(0);
        ASSERT_TRUE(make_active(window));
        list.view().grab_focus();
    }
    std::string uri_of(const std::string& name) {
        return Glib::filename_to_uri(dir / ("共有/" + name));
    }
    // What another program reads from the clipboard as `target`.
    static std::string clipboard_as(const std::string& target) {
        OtherProgram xclip({"xclip", "-selection", "clipboard", "-t", target, "-o"});
        EXPECT_EQ(xclip.error(), "");
        return xclip.read_all();
    }
    static Gtk::TreeView* find_tree_view(Gtk::Widget& widget) {
        if (auto* view = dynamic_cast<Gtk::TreeView*>(&widget)) return view;
        if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
            for (Gtk::Widget* child : container->get_children())
                if (Gtk::TreeView* view = find_tree_view(*child)) return view;
        }
        return nullptr;
    }
    // Opens the item menu from the keyboard at the selected row and chooses `entry`.
    void choose_from_item_menu(Gtk::MenuItem& entry) {
        send_key(window, GDK_KEY_F10, GDK_SHIFT_MASK);
        ASSERT_TRUE(run_until([&] { return entry.get_mapped(); })) << "no item menu";
        entry.activate();
        static_cast<Gtk::Menu*>(entry.get_parent())->popdown();
    }
    // The entry of the list's item menu captioned `caption`.
    Gtk::MenuItem* item_menu_entry(const std::string& caption) {
        GList* menus = gtk_menu_get_for_attach_widget(GTK_WIDGET(list.view().gobj()));
        for (GList* m = menus; m; m = m->next) {
            for (Gtk::Widget* child : Glib::wrap(GTK_MENU(m->data))->get_children()) {
                auto* item = dynamic_cast<Gtk::MenuItem*>(child);
                if (item && item->get_label() == caption) return item;
            }
        }
        return nullptr;
    }
};

// Ctrl+C and the item menu's コピー give what a file manager pastes from, and text for the rest;
// パスをコピー gives text alone.
TEST_F(FilesBetweenPrograms, CopyPutsTheFileOnTheClipboardAsFileManagersDo) {
    show_files({"報告 1.txt"});
    const std::string uri = uri_of("報告 1.txt");
    Gtk::MenuItem* copy = item_menu_entry("コピー");
    Gtk::MenuItem* copy_path = item_menu_entry("パスをコピー");
    ASSERT_TRUE(copy && copy_path);
    const std::function<void()> copies[] = {
        [&] { send_key(window, GDK_KEY_c, GDK_CONTROL_MASK); },
        [&] { choose_from_item_menu(*copy); },
    };
    for (const auto& give : copies) {
        Gtk::Clipboard::get()->set_text("前の内容");
        give();
        EXPECT_EQ(clipboard_as("x-special/gnome-copied-files"), "copy\n" + uri + "\n");
        EXPECT_EQ(clipboard_as("text/uri-list"), uri + "\r\n");
        EXPECT_EQ(clipboard_as("UTF8_STRING"), dir / "共有/報告 1.txt\n");
    }
    choose_from_item_menu(*copy_path);
    const std::string targets = clipboard_as("TARGETS");
    EXPECT_EQ(targets.find("text/uri-list"), std::string::npos) << targets;
    EXPECT_EQ(clipboard_as("UTF8_STRING"), dir / "共有/報告 1.txt\n");
}

// A row dragged onto another program's window arrives there as the file's address.
TEST_F(FilesBetweenPrograms, ARowDragsOutToAnotherProgramAsItsAddress) {
    window.move(0, 0);
    show_files({"写真.png", "地図.pdf"});
    list.select_row(1);
    OtherProgram target({QM_DROP_TARGET, "700", "100", "60"});
    ASSERT_EQ(target.read_line(), "ready") << target.error();
    ASSERT_TRUE(wait_until_placed(window));
    Gdk::Rectangle cell;
    list.view().get_cell_area(Gtk::TreePath("1"), *list.view().get_column(0), cell);
    int x = 0, y = 0;
    list.view().convert_bin_window_to_widget_coords(cell.get_x() + 20,
                                                    cell.get_y() + cell.get_height() / 2, x, y);
    const Gdk::Point from = screen_point(list.view(), x, y),
                     inside(from.get_x() + 60, from.get_y());
    // Our window sees the press and the drag begin; the other program says when the drag has
    // reached it, and what was dropped.
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    EventWatch watch;
    Glib::RefPtr<Gdk::DragContext> drag;
    qm::ScopedConnection began = list.view().signal_drag_begin().connect(
        [&](const Glib::RefPtr<Gdk::DragContext>& context) { drag = context; });
    auto move = [&](Gdk::Point p) {
        XTestFakeMotionEvent(display, -1, p.get_x(), p.get_y(), CurrentTime);
        XSync(display, False);
    };
    move(from);
    ASSERT_TRUE(watch.wait_for(GDK_MOTION_NOTIFY, from)) << watch.last();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(watch.wait_for(GDK_BUTTON_PRESS, from)) << watch.last();
    for (int i = 1; i <= 6; ++i) {
        const Gdk::Point p(from.get_x() + 10 * i, from.get_y());
        move(p);
        ASSERT_TRUE(watch.wait_for(GDK_MOTION_NOTIFY, p)) << watch.last();
    }
    bool over = false;
    for (int i = 1; i <= 10 && !over; ++i) {
        move(Gdk::Point(750 + 5 * i, 150 + 5 * i));
        over = target.read_line(std::chrono::milliseconds(500)) == "over";
    }
    // A drop is taken only once the other program has told the drag that it accepts one, which
    // it does after it has seen the drag come over it.
    EXPECT_TRUE(run_until([&] {
        return drag && gdk_drag_context_get_selected_action(drag->gobj()) != 0;
    })) << "the other program never accepted the drag";
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(over) << "the drag never reached the other program; "
                      << what_is_under_pointer(display);
    EXPECT_EQ(target.read_line(), uri_of("地図.pdf"));
}

// 別のプログラムで開く… offers the programs for the file's type and starts the one chosen on it,
// with the file as its one argument and no shell between.
TEST_F(FilesBetweenPrograms, OpenWithAnotherProgramStartsTheChosenOneOnTheFile) {
    const std::string out = kOwnPrograms + "/opened.txt";
    std::filesystem::remove(out);
    show_files({"メモ; touch x.txt"});
    std::vector<std::string> offered;
    std::string chosen;
    answer_modal_windows({}, [&](Gtk::Dialog& dialog) {
        auto* chooser = dynamic_cast<Gtk::AppChooserDialog*>(&dialog);
        ASSERT_TRUE(chooser);
        Gtk::TreeView* rows = find_tree_view(*chooser->get_widget());
        ASSERT_TRUE(rows);
        // The person picks the test's viewer among the programs offered.
        rows->get_model()->foreach_iter([&](const Gtk::TreeModel::iterator& row) {
            GValue value = G_VALUE_INIT;
            gtk_tree_model_get_value(rows->get_model()->gobj(),
                                     const_cast<GtkTreeIter*>(row.gobj()), 0, &value);
            if (auto* app = G_IS_APP_INFO(g_value_get_object(&value))
                                ? G_APP_INFO(g_value_get_object(&value))
                                : nullptr) {
                offered.push_back(g_app_info_get_id(app));
                if (offered.back() == "qm-test-opener.desktop") rows->get_selection()->select(row);
            }
            g_value_unset(&value);
            return false;
        });
        if (Glib::RefPtr<Gio::AppInfo> app = chooser->get_app_info()) chosen = app->get_name();
        dialog.response(Gtk::RESPONSE_OK);
    });
    Gtk::MenuItem* open_with = item_menu_entry("別のプログラムで開く…");
    ASSERT_TRUE(open_with);
    choose_from_item_menu(*open_with);
    stop_answering_modal_windows();
    EXPECT_NE(std::find(offered.begin(), offered.end(), "qm-test-opener.desktop"), offered.end());
    ASSERT_EQ(chosen, "テスト用ビューア");
    ASSERT_TRUE(run_until([&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(read_file(out), dir / "共有/メモ; touch x.txt\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "共有/x.txt"));
}

}  // namespace
}  // namespace qmtest
