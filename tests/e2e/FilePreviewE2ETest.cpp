// Previewing and opening files from the file list of the main window, with a desktop of the
// test program's own (TestDesktop.h): what the real engine shows for each kind of local file,
// that nothing is downloaded, and which program a double-click runs.
#include "BrowserHarness.h"
#include "TestDesktop.h"
#include "gui/MainFormFixture.h"
#include "support/GuiEvents.h"

#include <filesystem>
#include <sstream>

using namespace qmtest;

namespace {

class FilePreviewE2E : public MainFormTest {
protected:
    qm::TMainForm& ShowFolder(bool realEngine) {
        FormOptions options;
        options.realEngine = realEngine;
        qm::TMainForm& f = Show(options);
        f.WebBrowser->DocumentComplete.connect([this](const std::string& url) { done.push_back(url); });
        if (realEngine) {
            EXPECT_TRUE(RunUntil([&] { return f.WebBrowser->HasDocument(); }, std::chrono::seconds(20)));
        }
        f.OpenLocation(dir.path() + "/");
        EXPECT_TRUE(RunUntil([&] { return f.ShellListView.Folder() == dir.path() && f.ShellListView.Loaded(); }));
        return f;
    }
    int RowOf(const std::string& name) {
        for (int row = 0; row < form->ShellListView.RowCount(); ++row) {
            if (form->ShellListView.ShownName(row) == name) return row;
        }
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
    // Chooses the row anew, as a click on it after another does.
    void Choose(const std::string& name) {
        form->ClearFileSelection();
        form->ShellListView.SelectRow(RowOf(name));
    }
    std::string Evaluate(const std::string& script) {
        return EvaluateScript(dynamic_cast<qm::WebKitBrowser&>(*form->WebBrowser).View(), script);
    }
    std::vector<std::string> done;  // every document-complete report
};

void WritePicture(const std::string& path) {
    auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 16, 12);
    picture->fill(0x3366ccff);
    picture->save(path, "png");
}

struct ShownCase {
    const char* file;
    const char* document;  // the path that completes, relative to the folder
    const char* script;    // asked of the page shown
    const char* answer;
    bool loadsWhenChosenAgain;
};

TEST_F(FilePreviewE2E, EachKindOfLocalFileIsShownOnceAndNothingIsDownloaded) {
    WriteFile(dir / "page.html", "<!DOCTYPE html><title>Page title</title><p>page");
    WriteFile(dir / "notes.txt", "plain 日本語 text");
    WritePicture(dir / "picture.png");
    WriteFile(dir / "target.html", "<!DOCTYPE html><title>Target</title><p>target");
    WriteFile(dir / "link.url", "[DEFAULT]\r\nBASEURL=" + Glib::filename_to_uri(dir / "target.html") + "\r\n");
    WriteFile(dir / "archive.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    const ShownCase cases[] = {
        {"page.html", "page.html", "document.title", "Page title", false},
        {"notes.txt", "notes.txt", "document.body.innerText", "plain 日本語 text", false},
        {"picture.png", "picture.png", "document.images[0].naturalWidth + 'x' + document.images[0].naturalHeight",
         "16x12", false},
        // The shortcut's own path never completes, so choosing it again follows it again.
        {"link.url", "target.html", "document.title", "Target", true},
        {"archive.zip", "archive.zip", "document.querySelector('h1').textContent", "archive.zip", false},
    };
    int downloads = 0;
    qm::SignalHandler started(webkit_web_context_get_default(), "download-started",
                              G_CALLBACK(+[](WebKitWebContext*, WebKitDownload*, gpointer count) {
                                  ++*static_cast<int*>(count);
                              }),
                              &downloads);
    qm::TMainForm& f = ShowFolder(true);
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string document = dir / c.document;
        std::size_t before = done.size();
        Choose(c.file);
        ASSERT_TRUE(RunUntil([&] { return done.size() > before && done.back() == document; }, std::chrono::seconds(20)));
        EXPECT_EQ(done.size(), before + 1);
        EXPECT_EQ(f.FLastCompletedUrl, document);
        EXPECT_EQ(f.WebBrowser->LocationURL(), document);
        EXPECT_EQ(Evaluate(c.script), c.answer);

        before = done.size();
        Choose(c.file);
        if (c.loadsWhenChosenAgain) {
            EXPECT_TRUE(RunUntil([&] { return done.size() > before; }, std::chrono::seconds(20)));
        } else {
            Drain(std::chrono::milliseconds(500));
            EXPECT_EQ(done.size(), before) << "chosen again, it is not loaded again";
        }
    }
    Drain(std::chrono::milliseconds(300));
    EXPECT_EQ(downloads, 0);
    EXPECT_TRUE(std::filesystem::is_empty(DownloadsFolder()));
}

std::vector<std::string> OpenedFiles() {
    std::vector<std::string> lines;
    std::istringstream record(ReadFile(OpenedRecord()));
    for (std::string line; std::getline(record, line);) lines.push_back(line);
    return lines;
}

// The middle of a row of the file list, in the coordinates of its rows' window.
Gdk::Rectangle RowArea(Gtk::TreeView& view, int row) {
    Gdk::Rectangle area;
    view.get_cell_area(Gtk::TreePath(std::to_string(row)), *view.get_column(0), area);
    return area;
}

// A double-click opens the chosen file with the program its type is given to, the name passed
// as it is. With no row chosen, or on a row whose file has gone, nothing is run.
TEST_F(FilePreviewE2E, ADoubleClickOpensTheChosenFileWithItsProgram) {
    const std::string opened = dir / (std::string("メモ 1 $(touch hit) 'x';") + kRecordedExtension);
    const std::string gone = dir / (std::string("gone") + kRecordedExtension);
    WriteFile(opened, "to open");
    WriteFile(gone, "deleted before the double-click");
    std::filesystem::remove(OpenedRecord());
    qm::TMainForm& f = ShowFolder(false);
    Gtk::TreeView& rows = f.ShellListView.View();

    f.ClearFileSelection();
    PressOnRows(rows, 40, RowArea(rows, 1).get_y() + 200, GDK_BUTTON_PRIMARY, GDK_2BUTTON_PRESS);

    f.ShellListView.SelectRow(RowOf(std::filesystem::path(gone).filename()));
    std::filesystem::remove(gone);  // the list has not heard of it yet
    Gdk::Rectangle goneRow = RowArea(rows, RowOf(std::filesystem::path(gone).filename()));
    PressOnRows(rows, 40, goneRow.get_y() + goneRow.get_height() / 2.0, GDK_BUTTON_PRIMARY, GDK_2BUTTON_PRESS);

    Choose(std::filesystem::path(opened).filename());
    Gdk::Rectangle openedRow = RowArea(rows, RowOf(std::filesystem::path(opened).filename()));
    PressOnRows(rows, 40, openedRow.get_y() + openedRow.get_height() / 2.0, GDK_BUTTON_PRIMARY, GDK_2BUTTON_PRESS);

    ASSERT_TRUE(RunUntil([] { return !OpenedFiles().empty(); })) << "the program was not run";
    Drain(std::chrono::milliseconds(300));
    EXPECT_EQ(OpenedFiles(), std::vector<std::string>{opened}) << "only the file that exists, its name unread by a shell";
}

}  // namespace
