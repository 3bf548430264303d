// The main window on the real engine: the text-size submenu and the Edit menu acting on a
// local page.
#include "browser/engine/WebKitBrowser.h"
#include "mainwindow/MainWindow.h"
#include "support/MainLoop.h"
#include "support/MenuKeys.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qmtest;

namespace {

// Works the menus by keyboard and checks their marks, their sensitivity and the effect on a loaded
// page. The helpers open menus, close them and read the marks or the clipboard, running the main
// loop where an answer comes later. The single test goes through them in order: load, change the
// text size, select all, copy. Each step relies on the state the one before it left.
std::vector<std::string> marked_sizes(qm::MainWindow& f) {
    std::vector<std::string> marked;
    for (qm::CheckMenuItem* font :
         {&f.menu().text_size_largest_item, &f.menu().text_size_larger_item,
          &f.menu().text_size_medium_item, &f.menu().text_size_smaller_item,
          &f.menu().text_size_smallest_item}) {
        if (font->checked()) marked.push_back(font->get_label());
    }
    return marked;
}

bool open_text_sizes(qm::MainWindow& f) {
    // The submenu key is pressed only if the View menu opened, as && stops at the first failure.
    return open_from_menu_bar(f, f.menu(), GDK_KEY_v, f.menu().view_menu) &&
           press_in_menu(f.menu().view_menu, GDK_KEY_x, &f.menu().text_size_menu);
}

void close_menus(qm::MainWindow& f) {
    f.menu().deactivate();
    // Waits for both menus to be gone, so the next one opens from a clean start.
    run_until([&] { return !f.menu().view_menu.get_mapped() && !f.menu().edit_menu.get_mapped(); },
              std::chrono::seconds(2));
}

std::string clipboard_text() {
    std::string text;
    // A separate flag, because an empty clipboard also yields empty text.
    bool done = false;
    Gtk::Clipboard::get()->request_text([&](const Glib::ustring& got) {
        text = got;
        done = true;
    });
    run_until([&] { return done; }, std::chrono::seconds(2));
    return text;
}

TEST(PageCommandsOnTheEngine, TextSizesAndCopyingThePage) {
    TempDir dir;
    const std::string page = dir / "page.html";
    write_file(page,
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Page</title>"
               "</head><body><p>文字の大きさ words to copy</p></body></html>");
    qm::Environment environment;
    environment.settings_path = dir / "Quillmere.ini";
    environment.screen = Gdk::Rectangle(0, 0, 1280, 1024);
    environment.documents_folder = [] { return std::string("/"); };
    environment.make_browser = [] { return std::make_unique<qm::WebKitBrowser>(); };
    qm::MainWindow f(std::move(environment));
    f.show();
    std::vector<std::string> completed;
    // Connected before navigating, so the page's finish cannot be missed.
    f.browser->signal_finished().connect([&](const std::string& url) { completed.push_back(url); });
    f.browser->navigate(page);
    // Looks through the whole list, since another load may finish as well.
    ASSERT_TRUE(run_until([&] { return std::ranges::count(completed, page) > 0; },
                          std::chrono::seconds(20)));

    ASSERT_TRUE(open_text_sizes(f));
    EXPECT_EQ(marked_sizes(f), std::vector<std::string>{"中(_M)"});
    ASSERT_TRUE(press_in_menu(f.menu().text_size_menu, GDK_KEY_g)) << "choosing 最大";
    // The mark does not follow the choice at once: it stays on 中 here and has moved to 最大 when the
    // submenu is opened again below.
    EXPECT_EQ(marked_sizes(f), std::vector<std::string>{"中(_M)"});
    ASSERT_TRUE(open_text_sizes(f));
    EXPECT_EQ(marked_sizes(f), std::vector<std::string>{"最大(_G)"});
    close_menus(f);

    ASSERT_TRUE(open_from_menu_bar(f, f.menu(), GDK_KEY_e, f.menu().edit_menu));
    EXPECT_TRUE(f.menu().select_all_item.get_sensitive());
    ASSERT_TRUE(press_in_menu(f.menu().edit_menu, GDK_KEY_a)) << "choosing select all";
    // The engine reports the new selection on its own time.
    EXPECT_TRUE(
        run_until([&] { return f.browser->editing_state().copy; }, std::chrono::seconds(10)));
    // Opened again only once the engine reports that copying is possible, which the Copy item must
    // then reflect.
    ASSERT_TRUE(open_from_menu_bar(f, f.menu(), GDK_KEY_e, f.menu().edit_menu));
    EXPECT_TRUE(f.menu().copy_item.get_sensitive());
    ASSERT_TRUE(press_in_menu(f.menu().edit_menu, GDK_KEY_c)) << "choosing copy";
    std::string copied;
    // The copied text may reach the clipboard late, so it is read again until the phrase appears;
    // searching for it allows other text around it.
    run_until(
        [&] {
            copied = clipboard_text();
            return copied.find("文字の大きさ words to copy") != std::string::npos;
        },
        std::chrono::seconds(10));
    // Decides the outcome, as the wait's own result is not used, and prints what was really on the
    // clipboard.
    EXPECT_NE(copied.find("文字の大きさ words to copy"), std::string::npos) << copied;
}

}  // namespace
