// Drops as the toolkit delivers them: items that are no local file change nothing and say
// nothing; of a thousand files only the first counts; odd names arrive by their own bytes.
#include "RobustFixture.h"

#include "base/GHandles.h"
#include "support/GuiEvents.h"

#include <glib.h>

using namespace qmtest;

namespace {

// g_filename_to_uri escapes what a URI cannot hold, so the name "100%.htm" ends in "100%25.htm".
// It returns null for a relative path, so callers must pass an absolute one.
std::string file_uri(const std::string& path) {
    qm::GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri.get();
}

class Drops : public RobustTest {
protected:
    // The base class is built first, so dir is ready here. This is only the path; SetUp makes the
    // folder.
    std::string docs = dir / "docs";

    void SetUp() override {
        RobustTest::SetUp();
        std::filesystem::create_directory(docs);
        write_file(docs + "/page.htm", "<p>page</p>");
        write_file(docs + "/other.htm", "<p>other</p>");
    }
    qm::MainWindow& start_on_docs() {
        WindowOptions options;
        options.args = {docs};
        qm::MainWindow& f = start(options);
        // The list may have its rows before the tree has reached the folder.
        EXPECT_TRUE(wait_list_loaded());
        EXPECT_TRUE(run_until([&] { return f.folder_panes().current_folder() == docs; }));
        browser().set_has_document(true);
        browser().clear_calls();
        return f;
    }
    // Drops `uris` on the main window as an X drop would give them; with `lands_in`, waits for
    // the panes to have moved there, as a folder's reading may outlast the drop.
    void drop(const std::vector<std::string>& uris, const std::string& lands_in = {}) {
        ASSERT_TRUE(qmtest::drop_uris(*window, 10, 10, uris));
        if (!lands_in.empty()) {
            ASSERT_TRUE(run_until([&] {
                return window->folder_panes().current_folder() == lands_in &&
                       !selected_item().empty();
            }));
        }
        ASSERT_TRUE(wait_list_loaded());
    }
};

TEST_F(Drops, ItemsThatAreNoLocalFileChangeNothing) {
    qm::MainWindow& f = start_on_docs();
    const std::string page = docs + "/page.htm";
    for (const std::string& first : std::vector<std::string>{
             "http://example.com/page.htm", "https://example.com/", "javascript:alert(1)",
             "about:blank", "data:text/html,<p>x</p>", "trash:///page.htm",
             "mailto:someone@example.com", "file:", "not a uri",
             "file://elsewhere.example" + file_uri(page).substr(7), "file:///%ZZ",
             "file:///nowhere/page.htm"}) {
        // A good page follows the bad item, so an empty selection also shows that later items are
        // not tried in its place.
        drop({first, file_uri(page)});
        EXPECT_EQ(f.folder_panes().current_folder(), docs) << first;
        EXPECT_EQ(selected_item(), "") << first;
        // The message is built only on failure, when the list has an entry for front() to return.
        EXPECT_TRUE(browser().navigations().empty())
            << first << " led to " << browser().navigations().front();
        browser().clear_calls();
    }
    EXPECT_TRUE(boxes.empty());

    drop({"file://localhost" + file_uri(page).substr(7)});
    EXPECT_EQ(selected_item(), page) << "a file of this machine, named by its host";
}

TEST_F(Drops, OfAThousandFilesOnlyTheFirstCounts) {
    const std::string many = dir / "many";
    std::filesystem::create_directory(many);
    std::vector<std::string> uris;
    for (int i = 999; i >= 0; --i) {
        const std::string path = many + "/f" + std::to_string(i) + ".htm";
        write_file(path, "");
        uris.push_back(file_uri(path));
    }
    qm::MainWindow& f = start_on_docs();
    drop(uris, many);
    EXPECT_EQ(f.folder_panes().current_folder(), many);
    EXPECT_EQ(selected_item(), many + "/f999.htm");
    EXPECT_EQ(browser().navigations(), std::vector<std::string>{many + "/f999.htm"});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Drops, OddNamesArriveByTheirOwnBytes) {
    // The lone byte E9 is not valid UTF-8, and an unescaped "#", "?" or "%" would change how the
    // URI is read.
    const std::vector<std::string> names = {"new\nline.htm", "caf\xE9.htm", "a&b #1?.htm",
                                            "100%.htm"};
    for (const std::string& name : names) write_file(docs + "/" + name, "");
    qm::MainWindow& f = start_on_docs();
    for (const std::string& name : names) {
        const std::string path = docs + "/" + name;
        drop({file_uri(path)});
        EXPECT_EQ(selected_item(), path);
        EXPECT_EQ(browser().navigations().back(), path);
    }
    drop({file_uri(dir / "many")});  // a folder: its parent is shown
    EXPECT_EQ(f.folder_panes().current_folder(), dir.path());
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
