// The file preview's checks, on the real file list of the main window over a temporary folder,
// with the fake browser recording what it is told to load.
#include "MainWindowFixture.h"
#include "support/FolderListed.h"
#include "support/GuiEvents.h"

#include <glibmm/convert.h>

#include <functional>
#include <utility>

using namespace qmtest;
using qm::FileList;

namespace {

// Keyboard focus on the file list, in a window that has the focus (no window manager gives it).
void focus_file_list(qm::MainWindow& f) {
    GdkEvent* focus = gdk_event_new(GDK_FOCUS_CHANGE);
    focus->focus_change.window = GDK_WINDOW(g_object_ref(f.get_window()->gobj()));
    focus->focus_change.send_event = TRUE;
    focus->focus_change.in = TRUE;
    gtk_widget_send_focus_change(GTK_WIDGET(f.gobj()), focus);
    gdk_event_free(focus);
    f.folder_panes().list().view().grab_focus();
}

class FilePreview : public MainWindowTest {
protected:
    // The main window showing `folder` in its file list, all rows read.
    qm::MainWindow& show_folder(const std::string& folder) {
        qm::MainWindow& f = show();
        f.folder_panes().open_location(folder + "/");
        EXPECT_TRUE(run_until([&] {
            return f.folder_panes().list().folder() == folder &&
                   qmtest::folder_listed(f.folder_panes().list());
        }));
        return f;
    }
    int row_of(const std::string& name) {
        for (int row = 0; row < window->folder_panes().list().row_count(); ++row) {
            if (window->folder_panes().list().shown_name(row) == name) return row;
        }
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
};

std::string shortcut(const std::string& baseUrl) {
    return "[InternetShortcut]\r\nURL=http://example.org/other\r\n[DEFAULT]\r\nBASEURL=" + baseUrl +
           "\r\n";
}

struct PreviewCase {
    const char* name;
    std::string select;         // the row selected; empty: none
    std::string lastCompleted;  // last_completed_location_, "@" standing for the folder
    bool document = true;
    FileList::RowChange change = FileList::RowChange::state;
    std::vector<std::string> loaded;  // what the browser is told to load, "@" for the folder
};

std::string at(std::string text, const std::string& folder) {
    if (!text.empty() && text[0] == '@') text.replace(0, 1, folder);
    return text;
}

TEST_F(FilePreview, EachChangeOfTheSelectionGoesThroughTheChecks) {
    write_file(dir / "page.html", "<p>page");
    write_file(dir / "link.url", shortcut("http://example.org/a"));
    write_file(dir / "CAPS.URL", shortcut("http://example.org/caps"));
    write_file(dir / "Mixed.Url", shortcut("file:///tmp/mixed.htm"));
    write_file(dir / "empty.url", shortcut(""));
    write_file(dir / "other.url", "[InternetShortcut]\r\nURL=http://example.org/other\r\n");
    write_file(dir / "script.url", shortcut("javascript:alert(document.cookie)"));
    write_file(dir / "tabbed.url", shortcut("java\tscript:alert(1)"));
    write_file(dir / "notes.url.txt", shortcut("http://example.org/not-a-shortcut"));
    write_file(dir / "path.url", shortcut(dir / "page.html"));
    write_file(dir / "bare-script.url", "[InternetShortcut]\r\nURL=javascript:alert(1)\r\n");
    write_file(dir / "none.url", "[InternetShortcut]\r\nIconIndex=0\r\n");

    const PreviewCase cases[] = {
        {"AFile", "page.html", "", true, FileList::RowChange::state, {"@/page.html"}},
        {"NoDocumentYet", "page.html", "", false, FileList::RowChange::state, {}},
        {"AlreadyTheCompletedDocument",
         "page.html",
         "@/page.html",
         true,
         FileList::RowChange::state,
         {}},
        {"CompletedDiffersInCaseOnly",
         "page.html",
         "@/PAGE.html",
         true,
         FileList::RowChange::state,
         {"@/page.html"}},
        {"TextChange", "page.html", "", true, FileList::RowChange::text, {}},
        {"ImageChange", "page.html", "", true, FileList::RowChange::image, {}},
        {"NoRowSelected", "", "", true, FileList::RowChange::state, {}},
        {"Shortcut", "link.url", "", true, FileList::RowChange::state, {"http://example.org/a"}},
        {"ShortcutInCapitals",
         "CAPS.URL",
         "",
         true,
         FileList::RowChange::state,
         {"http://example.org/caps"}},
        {"ShortcutInMixedCase",
         "Mixed.Url",
         "",
         true,
         FileList::RowChange::state,
         {"file:///tmp/mixed.htm"}},
        {"ShortcutWithEmptyBaseUrl",
         "empty.url",
         "",
         true,
         FileList::RowChange::state,
         {"http://example.org/other"}},
        {"ShortcutWithoutBaseUrl",
         "other.url",
         "",
         true,
         FileList::RowChange::state,
         {"http://example.org/other"}},
        {"ShortcutToAnAbsolutePath",
         "path.url",
         "",
         true,
         FileList::RowChange::state,
         {"@/page.html"}},
        {"ShortcutWithoutBaseUrlToJavascript",
         "bare-script.url",
         "",
         true,
         FileList::RowChange::state,
         {"@/bare-script.url"}},
        {"ShortcutWithNoAddress", "none.url", "", true, FileList::RowChange::state, {"@/none.url"}},
        {"ShortcutToJavascript",
         "script.url",
         "",
         true,
         FileList::RowChange::state,
         {"@/script.url"}},
        {"ShortcutToJavascriptSplitByATab",
         "tabbed.url",
         "",
         true,
         FileList::RowChange::state,
         {"@/tabbed.url"}},
        // Compared before the shortcut is read: its own path was the last document.
        {"ShortcutAlreadyCompleted",
         "link.url",
         "@/link.url",
         true,
         FileList::RowChange::state,
         {}},
        {"NotAShortcut",
         "notes.url.txt",
         "",
         true,
         FileList::RowChange::state,
         {"@/notes.url.txt"}},
    };
    qm::MainWindow& f = show_folder(dir.path());
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        f.folder_panes().clear_selection();
        browser().set_has_document(c.document);
        f.last_completed_location_ = at(c.lastCompleted, dir.path());
        browser().set_location(f.last_completed_location_);  // the completed document is shown
        browser().clear_calls();
        if (c.select.empty()) {
            f.folder_panes().list().signal_change().emit(0, c.change);
        } else if (c.change == FileList::RowChange::state) {
            f.folder_panes().list().select_row(
                row_of(c.select));  // the list reports it as the user's click
            ASSERT_EQ(f.folder_panes().list().selected_row(), row_of(c.select));
        } else {
            browser().set_has_document(false);
            f.folder_panes().list().select_row(row_of(c.select));
            browser().set_has_document(c.document);
            f.folder_panes().list().signal_change().emit(row_of(c.select), c.change);
        }
        std::vector<std::string> expected;
        for (const std::string& address : c.loaded) expected.push_back(at(address, dir.path()));
        EXPECT_EQ(browser().navigations(), expected);
    }
}

// Leaving the selection empty (as the address box does before it loads) and choosing the same
// file again shows it again, unless it is the document that completed last.
TEST_F(FilePreview, TheSameFileChosenAgainLoadsAgainUntilItHasCompleted) {
    write_file(dir / "a.txt", "a");
    qm::MainWindow& f = show_folder(dir.path());
    browser().set_has_document(true);
    browser().clear_calls();
    const int row = row_of("a.txt");
    f.folder_panes().list().select_row(row);
    f.folder_panes().clear_selection();
    f.folder_panes().list().select_row(row);
    f.folder_panes().list().signal_change().emit(
        row, FileList::RowChange::state);  // a second report for the same row
    EXPECT_EQ(browser().navigations(), std::vector<std::string>(3, dir / "a.txt"));

    browser().raise_finished(dir / "a.txt");
    browser().clear_calls();
    f.folder_panes().clear_selection();
    f.folder_panes().list().select_row(row);
    EXPECT_TRUE(browser().navigations().empty());
}

TEST_F(FilePreview, ADroppedFileIsSelectedAndShown) {
    const std::string sub = dir / "dropped here";
    std::filesystem::create_directory(sub);
    write_file(sub + "/a.html", "<p>a");
    write_file(sub + "/b.html", "<p>b");
    qm::MainWindow& f = show_folder(dir.path());
    browser().set_has_document(true);
    browser().clear_calls();
    f.folder_panes().open_dropped_uris(
        {Glib::filename_to_uri(sub + "/b.html"), Glib::filename_to_uri(sub + "/a.html")});
    ASSERT_TRUE(run_until([&] { return !browser().navigations().empty(); }));
    EXPECT_EQ(browser().navigations(), std::vector<std::string>{sub + "/b.html"});
    EXPECT_EQ(f.folder_panes().list().selected_row(), row_of("b.html"));
}

// A load still on its way is what the pane will show, whatever completed before it: choosing
// the completed file again while another loads must load it again.
TEST_F(FilePreview, ThePaneEndsOnTheFileChosenLast) {
    write_file(dir / "a.txt", "a");
    write_file(dir / "big.log", "big");
    struct Case {
        const char* name;
        std::function<void(qm::MainWindow&)> choose_again;  // big.log loads meanwhile
    } cases[] = {
        {"ClickedAgain",
         [this](qm::MainWindow& f) {
             f.folder_panes().clear_selection();
             f.folder_panes().list().select_row(row_of("a.txt"));
         }},
        {"KeyUpAgain", [](qm::MainWindow& f) { send_key(f, GDK_KEY_Up); }},
    };
    qm::MainWindow& f = show_folder(dir.path());
    focus_file_list(f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser().complete_navigation("about:blank");
        browser().clear_calls();
        f.folder_panes().clear_selection();
        f.folder_panes().list().select_row(row_of("a.txt"));
        browser().complete_navigation(dir / "a.txt");
        send_key(f, GDK_KEY_Down);
        ASSERT_EQ(f.folder_panes().list().selected_row(), row_of("big.log"));
        c.choose_again(f);
        EXPECT_EQ(browser().navigations(),
                  (std::vector<std::string>{dir / "a.txt", dir / "big.log", dir / "a.txt"}));
        EXPECT_EQ(f.folder_panes().list().selected_row(), row_of("a.txt"));
    }
}

// Following a web shortcut clears the list's selection; the keyboard goes on from the shortcut's
// row to its neighbours rather than choosing the shortcut again.
TEST_F(FilePreview, KeysMoveOnFromAFollowedWebShortcut) {
    write_file(dir / "a.txt", "a");
    write_file(dir / "link.url", shortcut("http://example.org/"));
    write_file(dir / "z.txt", "z");
    const std::pair<guint, const char*> keys[] = {{GDK_KEY_Down, "z.txt"}, {GDK_KEY_Up, "a.txt"}};
    qm::MainWindow& f = show_folder(dir.path());
    focus_file_list(f);
    for (const auto& [key, next] : keys) {
        SCOPED_TRACE(next);
        f.folder_panes().list().select_row(row_of("link.url"));
        browser().complete_navigation("http://example.org/");
        ASSERT_FALSE(f.folder_panes().list().selected_row()) << "a web page clears the selection";
        browser().clear_calls();
        send_key(f, key);
        EXPECT_EQ(f.folder_panes().list().selected_row(), row_of(next));
        EXPECT_EQ(browser().navigations(), std::vector<std::string>{dir / next});
    }
}

// A file named on the command line is chosen before the start page is there; it is shown once
// the start page is, whichever of the two comes first.
TEST_F(FilePreview, AFileNamedOnTheCommandLineIsShown) {
    write_file(dir / "start.html", "<p>start");
    for (bool listFirst : {true, false}) {
        SCOPED_TRACE(listFirst ? "list read first" : "start page first");
        WindowOptions options;
        options.args = {dir / "start.html"};
        qm::MainWindow& f = make(options);
        f.show();
        qm::FileList& list = f.folder_panes().list();
        if (listFirst) {
            ASSERT_TRUE(run_until([&] { return list.selected_row().has_value(); }));
            browser().complete_navigation("about:blank");
        } else {
            browser().complete_navigation("about:blank");
            ASSERT_TRUE(run_until([&] { return list.selected_row().has_value(); }));
        }
        EXPECT_EQ(browser().navigations(),
                  (std::vector<std::string>{"about:blank", dir / "start.html"}));
        window.reset();
    }
}

}  // namespace
