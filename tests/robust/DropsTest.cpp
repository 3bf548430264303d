// Drops as the toolkit delivers them: items that are no local file change nothing and say
// nothing; of a thousand files only the first counts; odd names arrive by their own bytes.
#include "RobustFixture.h"

#include <glib.h>

using namespace qmtest;

namespace {

std::string FileUri(const std::string& path) {
    qm::TGString uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri.get();
}

class Drops : public RobustTest {
protected:
    std::string docs = dir / "docs";

    void SetUp() override {
        RobustTest::SetUp();
        std::filesystem::create_directory(docs);
        WriteFile(docs + "/page.htm", "<p>page</p>");
        WriteFile(docs + "/other.htm", "<p>other</p>");
    }
    qm::TMainForm& StartOnDocs() {
        FormOptions options;
        options.args = {docs};
        qm::TMainForm& f = Start(options);
        EXPECT_TRUE(WaitListLoaded());
        Browser().SetHasDocument(true);
        Browser().ClearCalls();
        return f;
    }
    // Drops a text/uri-list on the main window through the toolkit's own signal, with the
    // selection data that an X drop gives.
    void Drop(const std::vector<std::string>& uris) {
        std::string list;
        for (const std::string& uri : uris) list += uri + "\r\n";
        auto clipboard = Gtk::Clipboard::get(gdk_atom_intern("QM_TEST_DROP", FALSE));
        clipboard->set({Gtk::TargetEntry("text/uri-list")},
                       [list](Gtk::SelectionData& data, guint) {
                           data.set("text/uri-list", 8, reinterpret_cast<const guint8*>(list.data()),
                                    static_cast<int>(list.size()));
                       },
                       [] {});
        Gtk::SelectionData data = clipboard->wait_for_contents("text/uri-list");
        ASSERT_TRUE(data.gobj());
        GList* targets = g_list_append(nullptr, GDK_ATOM_TO_POINTER(gdk_atom_intern("text/uri-list", FALSE)));
        GdkDragContext* context = gdk_drag_begin(form->get_window()->gobj(), targets);
        g_signal_emit_by_name(form->gobj(), "drag-data-received", context, 10, 10, data.gobj(), 0u, 0u);
        gdk_drag_drop_done(context, FALSE);
        g_object_unref(context);
        g_list_free(targets);
        ASSERT_TRUE(WaitListLoaded());
    }
};

TEST_F(Drops, ItemsThatAreNoLocalFileChangeNothing) {
    qm::TMainForm& f = StartOnDocs();
    const std::string page = docs + "/page.htm";
    for (const std::string& first : std::vector<std::string>{"http://example.com/page.htm", "https://example.com/", "javascript:alert(1)", "about:blank",
          "data:text/html,<p>x</p>", "trash:///page.htm", "mailto:someone@example.com", "file:", "not a uri",
          "file://elsewhere.example" + FileUri(page).substr(7), "file:///%ZZ", "file:///nowhere/page.htm"}) {
        Drop({first, FileUri(page)});
        EXPECT_EQ(f.TreePath(), docs) << first;
        EXPECT_EQ(SelectedItem(), "") << first;
        EXPECT_TRUE(Browser().Navigations().empty()) << first << " led to " << Browser().Navigations().front();
        Browser().ClearCalls();
    }
    EXPECT_TRUE(boxes.empty());

    Drop({"file://localhost" + FileUri(page).substr(7)});
    EXPECT_EQ(SelectedItem(), page) << "a file of this machine, named by its host";
}

TEST_F(Drops, OfAThousandFilesOnlyTheFirstCounts) {
    const std::string many = dir / "many";
    std::filesystem::create_directory(many);
    std::vector<std::string> uris;
    for (int i = 999; i >= 0; --i) {
        const std::string path = many + "/f" + std::to_string(i) + ".htm";
        WriteFile(path, "");
        uris.push_back(FileUri(path));
    }
    qm::TMainForm& f = StartOnDocs();
    Drop(uris);
    EXPECT_EQ(f.TreePath(), many);
    EXPECT_EQ(SelectedItem(), many + "/f999.htm");
    EXPECT_EQ(Browser().Navigations(), std::vector<std::string>{many + "/f999.htm"});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Drops, OddNamesArriveByTheirOwnBytes) {
    const std::vector<std::string> names = {"new\nline.htm", "caf\xE9.htm", "a&b #1?.htm", "100%.htm"};
    for (const std::string& name : names) WriteFile(docs + "/" + name, "");
    qm::TMainForm& f = StartOnDocs();
    for (const std::string& name : names) {
        const std::string path = docs + "/" + name;
        Drop({FileUri(path)});
        EXPECT_EQ(SelectedItem(), path);
        EXPECT_EQ(Browser().Navigations().back(), path);
    }
    Drop({FileUri(dir / "many")});  // a folder: its parent is shown
    EXPECT_EQ(f.TreePath(), dir.path());
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
