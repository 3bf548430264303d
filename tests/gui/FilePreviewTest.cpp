// The file preview's checks, on the real file list of the main window over a temporary folder,
// with the fake browser recording what it is told to load.
#include "MainFormFixture.h"

#include <glibmm/convert.h>

using namespace qmtest;
using qm::TShellListView;

namespace {

class FilePreview : public MainFormTest {
protected:
    // The main window showing `folder` in its file list, all rows read.
    qm::TMainForm& ShowFolder(const std::string& folder) {
        qm::TMainForm& f = Show();
        f.OpenLocation(folder + "/");
        EXPECT_TRUE(RunUntil([&] { return f.ShellListView.Folder() == folder && f.ShellListView.Loaded(); }));
        return f;
    }
    int RowOf(const std::string& name) {
        for (int row = 0; row < form->ShellListView.RowCount(); ++row) {
            if (form->ShellListView.ShownName(row) == name) return row;
        }
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
};

std::string Shortcut(const std::string& baseUrl) {
    return "[InternetShortcut]\r\nURL=http://example.org/other\r\n[DEFAULT]\r\nBASEURL=" + baseUrl + "\r\n";
}

struct PreviewCase {
    const char* name;
    std::string select;         // the row selected; empty: none
    std::string lastCompleted;  // FLastCompletedUrl, "@" standing for the folder
    bool document = true;
    TShellListView::TItemChange change = TShellListView::ctState;
    std::vector<std::string> loaded;  // what the browser is told to load, "@" for the folder
};

std::string At(std::string text, const std::string& folder) {
    if (!text.empty() && text[0] == '@') text.replace(0, 1, folder);
    return text;
}

TEST_F(FilePreview, EachChangeOfTheSelectionGoesThroughTheChecks) {
    WriteFile(dir / "page.html", "<p>page");
    WriteFile(dir / "link.url", Shortcut("http://example.org/a"));
    WriteFile(dir / "CAPS.URL", Shortcut("http://example.org/caps"));
    WriteFile(dir / "Mixed.Url", Shortcut("file:///tmp/mixed.htm"));
    WriteFile(dir / "empty.url", Shortcut(""));
    WriteFile(dir / "other.url", "[InternetShortcut]\r\nURL=http://example.org/other\r\n");
    WriteFile(dir / "script.url", Shortcut("javascript:alert(document.cookie)"));
    WriteFile(dir / "tabbed.url", Shortcut("java\tscript:alert(1)"));
    WriteFile(dir / "notes.url.txt", Shortcut("http://example.org/not-a-shortcut"));

    const PreviewCase cases[] = {
        {"AFile", "page.html", "", true, TShellListView::ctState, {"@/page.html"}},
        {"NoDocumentYet", "page.html", "", false, TShellListView::ctState, {}},
        {"AlreadyTheCompletedDocument", "page.html", "@/page.html", true, TShellListView::ctState, {}},
        {"CompletedDiffersInCaseOnly", "page.html", "@/PAGE.html", true, TShellListView::ctState, {"@/page.html"}},
        {"TextChange", "page.html", "", true, TShellListView::ctText, {}},
        {"ImageChange", "page.html", "", true, TShellListView::ctImage, {}},
        {"NoRowSelected", "", "", true, TShellListView::ctState, {}},
        {"Shortcut", "link.url", "", true, TShellListView::ctState, {"http://example.org/a"}},
        {"ShortcutInCapitals", "CAPS.URL", "", true, TShellListView::ctState, {"http://example.org/caps"}},
        {"ShortcutInMixedCase", "Mixed.Url", "", true, TShellListView::ctState, {"file:///tmp/mixed.htm"}},
        {"ShortcutWithEmptyBaseUrl", "empty.url", "", true, TShellListView::ctState, {"@/empty.url"}},
        {"ShortcutWithoutBaseUrl", "other.url", "", true, TShellListView::ctState, {"@/other.url"}},
        {"ShortcutToJavascript", "script.url", "", true, TShellListView::ctState, {"@/script.url"}},
        {"ShortcutToJavascriptSplitByATab", "tabbed.url", "", true, TShellListView::ctState, {"@/tabbed.url"}},
        // Compared before the shortcut is read: its own path was the last document.
        {"ShortcutAlreadyCompleted", "link.url", "@/link.url", true, TShellListView::ctState, {}},
        {"NotAShortcut", "notes.url.txt", "", true, TShellListView::ctState, {"@/notes.url.txt"}},
    };
    qm::TMainForm& f = ShowFolder(dir.path());
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        f.ClearFileSelection();
        Browser().SetHasDocument(c.document);
        f.FLastCompletedUrl = At(c.lastCompleted, dir.path());
        Browser().ClearCalls();
        if (c.select.empty()) {
            f.ShellListViewChange(0, c.change);
        } else if (c.change == TShellListView::ctState) {
            f.ShellListView.SelectRow(RowOf(c.select));  // the list reports it as the user's click
            ASSERT_EQ(f.ShellListView.SelectedRow(), RowOf(c.select));
        } else {
            Browser().SetHasDocument(false);
            f.ShellListView.SelectRow(RowOf(c.select));
            Browser().SetHasDocument(c.document);
            f.ShellListViewChange(RowOf(c.select), c.change);
        }
        std::vector<std::string> expected;
        for (const std::string& address : c.loaded) expected.push_back(At(address, dir.path()));
        EXPECT_EQ(Browser().Navigations(), expected);
    }
}

// Leaving the selection empty (as the address box does before it loads) and choosing the same
// file again shows it again, unless it is the document that completed last.
TEST_F(FilePreview, TheSameFileChosenAgainLoadsAgainUntilItHasCompleted) {
    WriteFile(dir / "a.txt", "a");
    qm::TMainForm& f = ShowFolder(dir.path());
    Browser().SetHasDocument(true);
    Browser().ClearCalls();
    const int row = RowOf("a.txt");
    f.ShellListView.SelectRow(row);
    f.ClearFileSelection();
    f.ShellListView.SelectRow(row);
    f.ShellListViewChange(row, TShellListView::ctState);  // a second report for the same row
    EXPECT_EQ(Browser().Navigations(), std::vector<std::string>(3, dir / "a.txt"));

    Browser().RaiseDocumentComplete(dir / "a.txt");
    Browser().ClearCalls();
    f.ClearFileSelection();
    f.ShellListView.SelectRow(row);
    EXPECT_TRUE(Browser().Navigations().empty());
}

TEST_F(FilePreview, ADroppedFileIsSelectedAndShown) {
    const std::string sub = dir / "dropped here";
    std::filesystem::create_directory(sub);
    WriteFile(sub + "/a.html", "<p>a");
    WriteFile(sub + "/b.html", "<p>b");
    qm::TMainForm& f = ShowFolder(dir.path());
    Browser().SetHasDocument(true);
    Browser().ClearCalls();
    f.WMDropFiles({Glib::filename_to_uri(sub + "/b.html"), Glib::filename_to_uri(sub + "/a.html")});
    ASSERT_TRUE(RunUntil([&] { return !Browser().Navigations().empty(); }));
    EXPECT_EQ(Browser().Navigations(), std::vector<std::string>{sub + "/b.html"});
    EXPECT_EQ(f.ShellListView.SelectedRow(), RowOf("b.html"));
}

}  // namespace
