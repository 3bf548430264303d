// The file preview's checks, on the real file list of the main window over a temporary folder,
// with the fake browser recording what it is told to load.
#include "MainWindowFixture.h"

#include <glibmm/convert.h>

using namespace qmtest;
using qm::FileList;

namespace {

class FilePreview : public MainFormTest {
protected:
    // The main window showing `folder` in its file list, all rows read.
    qm::MainWindow& show_folder(const std::string& folder) {
        qm::MainWindow& f = show();
        f.folder_panes().open_location(folder + "/");
        EXPECT_TRUE(run_until([&] {
            return f.folder_panes().list().folder() == folder && f.folder_panes().list().loaded();
        }));
        return f;
    }
    int row_of(const std::string& name) {
        for (int row = 0; row < form->folder_panes().list().row_count(); ++row) {
            if (form->folder_panes().list().shown_name(row) == name) return row;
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
         {"@/empty.url"}},
        {"ShortcutWithoutBaseUrl",
         "other.url",
         "",
         true,
         FileList::RowChange::state,
         {"@/other.url"}},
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

}  // namespace
