// Previewing and opening files from the file list of the main window, with a desktop of the
// test program's own (TestDesktop.h): what the real engine shows for each kind of local file,
// that nothing is downloaded, and which program a double-click runs.
#include "BrowserHarness.h"
#include "TestDesktop.h"
#include "base/GHandles.h"
#include "browser/engine/context/BrowserContext.h"
#include "gui/MainWindowFixture.h"
#include "support/FolderListed.h"
#include "support/GuiEvents.h"

#include <filesystem>
#include <sstream>

using namespace qmtest;

namespace {

class FilePreviewE2E : public MainWindowTest {
protected:
    qm::MainWindow& show_folder(bool real_engine) {
        WindowOptions options;
        options.real_engine = real_engine;
        qm::MainWindow& f = show(options);
        f.browser->signal_finished().connect(
            [this](const std::string& url) { done.push_back(url); });
        if (real_engine) {
            // Until the start page has finished, its end is one more report among those a test
            // counts.
            EXPECT_TRUE(run_until([&] { return !f.last_completed_location_.empty(); },
                                  std::chrono::seconds(20)));
            EXPECT_TRUE(f.browser->has_document());
        }
        f.folder_panes().open_location(dir.path() + "/");
        EXPECT_TRUE(run_until([&] {
            return f.folder_panes().list().folder() == dir.path() &&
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
    // Chooses the row anew, as a click on it after another does.
    void choose(const std::string& name) {
        window->folder_panes().clear_selection();
        window->folder_panes().list().select_row(row_of(name));
    }
    std::string evaluate(const std::string& script) {
        return evaluate_script(dynamic_cast<qm::WebKitBrowser&>(*window->browser).view(), script);
    }
    std::vector<std::string> done;  // every finished location
};

void write_picture(const std::string& path) {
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
    write_file(dir / "page.html", "<!DOCTYPE html><title>Page title</title><p>page");
    write_file(dir / "notes.txt", "plain 日本語 text");
    write_picture(dir / "picture.png");
    write_file(dir / "target.html", "<!DOCTYPE html><title>Target</title><p>target");
    write_file(dir / "link.url",
               "[DEFAULT]\r\nBASEURL=" + Glib::filename_to_uri(dir / "target.html") + "\r\n");
    write_file(dir / "archive.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir / "font.ttf");
    const ShownCase cases[] = {
        {"page.html", "page.html", "document.title", "Page title", false},
        {"notes.txt", "notes.txt", "document.body.innerText", "plain 日本語 text", false},
        {"picture.png", "picture.png",
         "document.images[0].naturalWidth + 'x' + document.images[0].naturalHeight", "16x12",
         false},
        // The shortcut's own path never completes, so choosing it again follows it again.
        {"link.url", "target.html", "document.title", "Target", true},
        {"archive.zip", "archive.zip", "document.querySelector('h1').textContent", "archive.zip",
         false},
        {"font.ttf", "font.ttf", "document.querySelector('.face h1').textContent", "DejaVu Sans",
         false},
    };
    int downloads = 0;
    qm::SignalHandler started(qm::browser_context(), "download-started",
                              G_CALLBACK(+[](WebKitWebContext*, WebKitDownload*, gpointer count) {
                                  ++*static_cast<int*>(count);
                              }),
                              &downloads);
    qm::MainWindow& f = show_folder(true);
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string document = dir / c.document;
        std::size_t before = done.size();
        choose(c.file);
        ASSERT_TRUE(run_until([&] { return done.size() > before && done.back() == document; },
                              std::chrono::seconds(20)));
        EXPECT_EQ(done.size(), before + 1) << ::testing::PrintToString(done);
        EXPECT_EQ(f.last_completed_location_, document);
        EXPECT_EQ(f.browser->location(), document);
        EXPECT_EQ(evaluate(c.script), c.answer);

        before = done.size();
        choose(c.file);
        if (c.loadsWhenChosenAgain) {
            EXPECT_TRUE(run_until([&] { return done.size() > before; }, std::chrono::seconds(20)));
        } else {
            // The window asks while the row is chosen, and the engine is loading from the
            // moment it is asked to.
            EXPECT_FALSE(
                webkit_web_view_is_loading(dynamic_cast<qm::WebKitBrowser&>(*f.browser).view()))
                << "chosen again, it is loaded again";
            EXPECT_EQ(done.size(), before);
        }
    }
    // A page shown after them all: a download the engine had begun would have been told.
    const std::size_t before = done.size();
    choose("page.html");
    ASSERT_TRUE(run_until([&] { return done.size() > before && done.back() == dir / "page.html"; },
                          std::chrono::seconds(20)));
    EXPECT_EQ(downloads, 0);
    EXPECT_TRUE(std::filesystem::is_empty(downloads_folder()));
}

// Choosing the completed page again while a large file loads ends on the page, not the file.
TEST_F(FilePreviewE2E, ThePaneEndsOnThePageChosenWhileALargeFileLoads) {
    write_file(dir / "page.html", "<!DOCTYPE html><title>Page title</title><p>page");
    write_file(dir / "big.log", std::string(8 << 20, 'x'));
    qm::MainWindow& f = show_folder(true);
    const std::string page = dir / "page.html";
    choose("page.html");
    ASSERT_TRUE(
        run_until([&] { return f.last_completed_location_ == page; }, std::chrono::seconds(20)));
    choose("big.log");
    choose("page.html");  // before the large file has even started
    auto onPage = [&] {
        return f.last_completed_location_ == page && f.browser->location() == page &&
               !done.empty() && done.back() == page;
    };
    EXPECT_TRUE(run_until(onPage, std::chrono::seconds(30)))
        << "ended on " << f.last_completed_location_;
    // The page's answer to a script comes after all the engine had to say of the large file,
    // whose load was given up before it began.
    EXPECT_EQ(evaluate("document.title"), "Page title");
    EXPECT_TRUE(onPage()) << "ended on " << f.last_completed_location_;
}

std::vector<std::string> opened_files() {
    std::vector<std::string> lines;
    std::istringstream record(read_file(opened_record()));
    for (std::string line; std::getline(record, line);) lines.push_back(line);
    return lines;
}

// The middle of a row of the file list, in the coordinates of its rows' window.
Gdk::Rectangle row_area(Gtk::TreeView& view, int row) {
    Gdk::Rectangle area;
    view.get_cell_area(Gtk::TreePath(std::to_string(row)), *view.get_column(0), area);
    return area;
}

// A double-click opens the chosen file with the program its type is given to, the name passed
// as it is. with no row chosen, or on a row whose file has gone, nothing is run.
TEST_F(FilePreviewE2E, ADoubleClickOpensTheChosenFileWithItsProgram) {
    const std::string opened = dir / (std::string("メモ 1 $(touch hit) 'x';") + kRecordedExtension);
    const std::string gone = dir / (std::string("gone") + kRecordedExtension);
    write_file(opened, "to open");
    write_file(gone, "deleted before the double-click");
    const std::string after = dir / (std::string("after") + kRecordedExtension);
    write_file(after, "opened last");
    std::filesystem::remove(opened_record());
    qm::MainWindow& f = show_folder(false);
    Gtk::TreeView& rows = f.folder_panes().list().view();

    f.folder_panes().clear_selection();
    press_on_rows(rows, 40, row_area(rows, 1).get_y() + 200, GDK_BUTTON_PRIMARY, GDK_2BUTTON_PRESS);

    f.folder_panes().list().select_row(row_of(std::filesystem::path(gone).filename()));
    std::filesystem::remove(gone);  // the list has not heard of it yet
    Gdk::Rectangle goneRow = row_area(rows, row_of(std::filesystem::path(gone).filename()));
    press_on_rows(rows, 40, goneRow.get_y() + goneRow.get_height() / 2.0, GDK_BUTTON_PRIMARY,
                  GDK_2BUTTON_PRESS);

    choose(std::filesystem::path(opened).filename());
    Gdk::Rectangle openedRow = row_area(rows, row_of(std::filesystem::path(opened).filename()));
    press_on_rows(rows, 40, openedRow.get_y() + openedRow.get_height() / 2.0, GDK_BUTTON_PRIMARY,
                  GDK_2BUTTON_PRESS);

    ASSERT_TRUE(run_until([] { return !opened_files().empty(); })) << "the program was not run";
    // A file opened after: once its program has run, one run for a double-click before would
    // have had its turn.
    choose(std::filesystem::path(after).filename());
    Gdk::Rectangle afterRow = row_area(rows, row_of(std::filesystem::path(after).filename()));
    press_on_rows(rows, 40, afterRow.get_y() + afterRow.get_height() / 2.0, GDK_BUTTON_PRIMARY,
                  GDK_2BUTTON_PRESS);
    ASSERT_TRUE(run_until([] { return opened_files().size() >= 2; })) << "the program was not run";
    EXPECT_EQ(opened_files(), (std::vector<std::string>{opened, after}))
        << "only the files that exist, their names unread by a shell";
}

}  // namespace
