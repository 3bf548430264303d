// Made pages for files that used to show as nothing or as something else, on the real engine:
// an empty file, the properties of a previewed file, a script written on one long line.
#include "BrowserHarness.h"

#include "base/Text.h"
#include "support/GuiEvents.h"

#include <glib.h>
#include <gtkmm/dialog.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

using qmtest::BrowserHarness;
using qmtest::TempDir;
using qmtest::write_file;

namespace {

// Writes files into a folder of the test's own, has the browser load them and checks the result
// through scripts run in the page. The fixture is built anew for each test, so no page or file
// carries over. After a load the browser's location must still be the file's path. The properties
// are the exception: they are read from the widgets of a GTK dialog, which is polled for and
// hidden once read.
class FilePagesE2E : public ::testing::Test {
protected:
    // ASSERT_TRUE returns from this helper alone: after a failed load the location check is
    // skipped, but the calling test goes on.
    void show(const std::string& path) {
        ASSERT_TRUE(web.load(path));
        EXPECT_EQ(web.browser.location(), path);
    }
    std::string page_text() { return web.evaluate("document.body.innerText"); }
    // Declared before the browser, so that it is destroyed after it.
    TempDir dir;
    BrowserHarness web;
};

TEST_F(FilePagesE2E, AnEmptyFileSaysItIsEmptyWithItsName) {
    // Of every kind: text, a page the engine would show, a picture.
    for (const char* name : {"空のメモ.txt", "empty.html", "blank.png"}) {
        SCOPED_TRACE(name);
        write_file(dir / name, "");
        show(dir / name);
        const std::string text = page_text();
        EXPECT_NE(text.find(name), std::string::npos) << text;
        EXPECT_NE(text.find("このファイルは空です"), std::string::npos) << text;
    }
}

// The rows of the properties dialog the browser opens, by caption.
std::vector<std::pair<std::string, std::string>> properties_shown() {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
        auto* dialog = dynamic_cast<Gtk::Dialog*>(window);
        // A dialog already read is hidden but may still be among the toplevels, so visibility is
        // what tells the new one apart.
        if (!dialog || dialog->get_title() != "プロパティ" || !dialog->get_visible()) continue;
        for (Gtk::Widget* child : dialog->get_content_area()->get_children()) {
            auto* grid = dynamic_cast<Gtk::Grid*>(child);
            if (!grid) continue;
            std::vector<std::pair<std::string, std::string>> rows;
            // The rows end at the first one with nothing in column 0.
            for (int row = 0; grid->get_child_at(0, row); ++row) {
                auto* caption = dynamic_cast<Gtk::Label*>(grid->get_child_at(0, row));
                auto* value = dynamic_cast<Gtk::Label*>(grid->get_child_at(1, row));
                if (caption && value) rows.emplace_back(caption->get_text(), value->get_text());
            }
            // Hidden before returning, so the next file's poll cannot take these rows for its own.
            dialog->hide();
            return rows;
        }
    }
    return {};
}

TEST_F(FilePagesE2E, PropertiesOfAPreviewedFileDescribeTheFile) {
    const std::string text = "一行目\n二行目\n";
    write_file(dir / "note.txt", text);
    write_file(dir / "data.json", "{\"a\": [1, 2]}");
    const struct {
        const char* name;
        const char* type;
        // Sizes are bytes on disk, not characters or the length of the page: each line of the note
        // is three 3-byte characters and a newline, 20 bytes in all.
        std::size_t size;
    } files[] = {{"note.txt", "text/plain", text.size()}, {"data.json", "application/json", 13}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        show(dir / file.name);
        web.browser.show_properties();
        std::vector<std::pair<std::string, std::string>> rows;
        // The rows are kept from the successful poll itself, since that call hides the dialog and
        // another would find none.
        ASSERT_TRUE(qmtest::run_until([&] { return !(rows = properties_shown()).empty(); }));
        const std::vector<std::pair<std::string, std::string>> expected{
            {"種類:", file.type}, {"サイズ:", qm::format_byte_count(file.size)}};
        for (const auto& row : expected)
            EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row.first;
    }
}

TEST_F(FilePagesE2E, DeepJsonShowsItsHeadAndBrokenJsonSaysWhere) {
    const std::size_t depth = 1'000'000;
    write_file(dir / "deep.json", std::string(depth, '[') + "1" + std::string(depth, ']'));
    show(dir / "deep.json");
    const std::string deep = web.evaluate("document.querySelector('pre').innerText");
    // The first levels are indented, the deeper ones follow on one line.
    EXPECT_EQ(deep.substr(0, 8), "[\n  [\n  ");
    // Eight brackets in a row can only come from levels that were not given lines of their own.
    EXPECT_NE(deep.find("[[[[[[[["), std::string::npos);

    write_file(dir / "broken.json", "{\n  \"名前\": \"値\",\n  \"数\": 1 2\n}\n");
    show(dir / "broken.json");
    EXPECT_EQ(web.evaluate("document.querySelector('.broken').innerText"),
              "この JSON は 3 行目、10 文字目で壊れています。"
              "そこまでを整えて表示し、残りはそのまま表示します。");
    EXPECT_NE(page_text().find("\"名前\": \"値\""), std::string::npos);
}

void record_critical(const gchar*, GLogLevelFlags, const gchar* message, gpointer messages) {
    static_cast<std::vector<std::string>*>(messages)->push_back(message);
}

TEST_F(FilePagesE2E, AScriptOnOneLongLineIsShownWithoutComplaint) {
    std::string script;
    // No newline is ever added, so the script stays one line of at least 5 MiB.
    for (int i = 0; script.size() < 5 * 1024 * 1024; ++i)
        script += "function f" + std::to_string(i) +
                  "(a,b){var c=\"s\"+a;return /x+/g.test(c)?b:" + std::to_string(i) + "};";
    write_file(dir / "app.min.js", script);
    std::vector<std::string> messages;
    const guint handler =
        g_log_set_handler("GtkSourceView", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL),
                          record_critical, &messages);
    show(dir / "app.min.js");
    // Removed while the vector still exists, as the handler writes through its address.
    g_log_remove_handler("GtkSourceView", handler);
    // The streamed part runs only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_NE(page_text().find("function f0(a,b){var c="), std::string::npos);
}

}  // namespace
