// The main window on the real engine: the text-size submenu and the Edit menu acting on a
// local page.
#include "mainwindow/Main.h"
#include "platform/WebKitBrowser.h"
#include "support/MainLoop.h"
#include "support/MenuKeys.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qmtest;

namespace {

std::vector<std::string> MarkedSizes(qm::TMainForm& f) {
    std::vector<std::string> marked;
    for (qm::TCheckMenuItem* font : {&f.mnFont4, &f.mnFont3, &f.mnFont2, &f.mnFont1, &f.mnFont0}) {
        if (font->Checked()) marked.push_back(font->get_label());
    }
    return marked;
}

bool OpenTextSizes(qm::TMainForm& f) {
    return OpenFromMenuBar(f, f.menuMain, GDK_KEY_v, f.menuViewMenu) &&
           PressInMenu(f.menuViewMenu, GDK_KEY_x, &f.mnFontSizeMenu);
}

void CloseMenus(qm::TMainForm& f) {
    f.menuMain.deactivate();
    RunUntil([&] { return !f.menuViewMenu.get_mapped() && !f.menuEditMenu.get_mapped(); },
             std::chrono::seconds(2));
}

std::string ClipboardText() {
    std::string text;
    bool done = false;
    Gtk::Clipboard::get()->request_text([&](const Glib::ustring& got) {
        text = got;
        done = true;
    });
    RunUntil([&] { return done; }, std::chrono::seconds(2));
    return text;
}

TEST(PageCommandsOnTheEngine, TextSizesAndCopyingThePage) {
    TempDir dir;
    const std::string page = dir / "page.html";
    WriteFile(page, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Page</title>"
                    "</head><body><p>文字の大きさ words to copy</p></body></html>");
    qm::TEnvironment environment;
    environment.settingsPath = dir / "Quillmere.ini";
    environment.screen = Gdk::Rectangle(0, 0, 1280, 1024);
    environment.documentsFolder = [] { return std::string("/"); };
    environment.makeBrowser = [] { return std::make_unique<qm::WebKitBrowser>(); };
    qm::TMainForm f(std::move(environment));
    f.show();
    std::vector<std::string> completed;
    f.WebBrowser->DocumentComplete.connect([&](const std::string& url) {
        completed.push_back(url);
    });
    f.WebBrowser->Navigate(page);
    ASSERT_TRUE(RunUntil([&] { return std::ranges::count(completed, page) > 0; },
                         std::chrono::seconds(20)));

    ASSERT_TRUE(OpenTextSizes(f));
    EXPECT_EQ(MarkedSizes(f), std::vector<std::string>{"中(_M)"});
    ASSERT_TRUE(PressInMenu(f.mnFontSizeMenu, GDK_KEY_g)) << "choosing 最大";
    EXPECT_EQ(MarkedSizes(f), std::vector<std::string>{"中(_M)"});
    ASSERT_TRUE(OpenTextSizes(f));
    EXPECT_EQ(MarkedSizes(f), std::vector<std::string>{"最大(_G)"});
    CloseMenus(f);

    ASSERT_TRUE(OpenFromMenuBar(f, f.menuMain, GDK_KEY_e, f.menuEditMenu));
    EXPECT_TRUE(f.mnSelect.get_sensitive());
    ASSERT_TRUE(PressInMenu(f.menuEditMenu, GDK_KEY_a)) << "choosing select all";
    // The engine reports the new selection on its own time.
    EXPECT_TRUE(RunUntil(
        [&] { return f.WebBrowser->QueryStatusWB(qm::OLECMDID_COPY) & qm::OLECMDF_ENABLED; },
        std::chrono::seconds(10)));
    ASSERT_TRUE(OpenFromMenuBar(f, f.menuMain, GDK_KEY_e, f.menuEditMenu));
    EXPECT_TRUE(f.mnCopy.get_sensitive());
    ASSERT_TRUE(PressInMenu(f.menuEditMenu, GDK_KEY_c)) << "choosing copy";
    std::string copied;
    RunUntil(
        [&] {
            copied = ClipboardText();
            return copied.find("文字の大きさ words to copy") != std::string::npos;
        },
        std::chrono::seconds(10));
    EXPECT_NE(copied.find("文字の大きさ words to copy"), std::string::npos) << copied;
}

}  // namespace
