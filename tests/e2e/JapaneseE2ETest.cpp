// The real engine under a Japanese locale: the page's context menu in Japanese over the places
// a person right-clicks, and printing, whose file printer has a Japanese name there.
#include "BrowserHarness.h"

#include "base/Errors.h"
#include "base/GHandles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qmtest::BrowserHarness;
using qmtest::TempDir;

struct MenuEntry {
    WebKitContextMenuAction action;
    std::string label;
};

// The labels of a shown menu and its submenus, as the person reads them; the entry labelled
// `chosen` is activated.
void collect_shown(GtkMenuShell* menu, std::vector<std::string>& labels,
                   const std::string& chosen) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* node = children; node; node = node->next) {
        if (!GTK_IS_MENU_ITEM(node->data) || GTK_IS_SEPARATOR_MENU_ITEM(node->data)) continue;
        auto* item = GTK_MENU_ITEM(node->data);
        const gchar* label = gtk_menu_item_get_label(item);
        labels.push_back(label ? label : "");
        if (!chosen.empty() && labels.back() == chosen) gtk_menu_item_activate(item);
        if (GtkWidget* submenu = gtk_menu_item_get_submenu(item))
            collect_shown(GTK_MENU_SHELL(submenu), labels, chosen);
    }
    g_list_free(children);
}

GtkMenu* shown_menu_of(GtkWidget* view) {
    for (GList* node = gtk_menu_get_for_attach_widget(view); node; node = node->next)
        if (gtk_widget_get_visible(GTK_WIDGET(node->data))) return GTK_MENU(node->data);
    return nullptr;
}

// The labels of the menu a right-click at (x, y) of the page opens, and the engine's actions
// in it; the menu is closed again.
std::vector<std::string> menu_at(BrowserHarness& h, double x, double y,
                                 std::vector<WebKitContextMenuAction>& actions,
                                 const std::string& chosen = "") {
    qm::SignalHandler handler(
        h.browser.view(), "context-menu",
        G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                       gpointer data) {
            auto* into = static_cast<std::vector<WebKitContextMenuAction>*>(data);
            for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next)
                into->push_back(webkit_context_menu_item_get_stock_action(
                    WEBKIT_CONTEXT_MENU_ITEM(node->data)));
            return FALSE;
        }),
        &actions);
    GtkWidget* view = GTK_WIDGET(h.browser.view());
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    event->button.x = x;
    event->button.y = y;
    event->button.button = GDK_BUTTON_SECONDARY;
    event->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view))));
    gtk_main_do_event(event);
    gdk_event_free(event);
    std::vector<std::string> labels;
    GtkMenu* menu = nullptr;
    EXPECT_TRUE(qmtest::run_until([&] { return (menu = shown_menu_of(view)) != nullptr; },
                                  std::chrono::seconds(20)));
    if (!menu) return labels;
    collect_shown(GTK_MENU_SHELL(menu), labels, chosen);
    gtk_menu_popdown(menu);
    qmtest::run_until([&] { return shown_menu_of(view) == nullptr; });
    return labels;
}

// A label of English words only: Japanese ones may hold Latin names ("Unicode"), never only
// them.
bool is_english(const std::string& label) {
    for (unsigned char c : label)
        if (c >= 0x80) return false;
    return true;
}

// The engine and its web process read the language when they start, so it is set first; each
// test runs in a process of its own.
class InJapanese : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_setenv("LANGUAGE", "ja", TRUE);
        std::setlocale(LC_MESSAGES, "ja_JP.UTF-8");
    }
};

TEST_F(InJapanese, EveryEntryIsInJapanese) {
    if (!std::setlocale(LC_MESSAGES, nullptr) ||
        std::string(std::setlocale(LC_MESSAGES, nullptr)) != "ja_JP.UTF-8")
        GTEST_SKIP() << "no ja_JP.UTF-8 locale on this machine";
    TempDir dir;
    qmtest::write_file(dir / "next.html", "<title>Next</title>");
    qmtest::write_file(
        dir / "menu.html",
        "<!DOCTYPE html><body style='margin:0'>"
        "<a href='next.html' style='position:absolute;left:0;top:0;width:200px;height:40px'>"
        "link</a>"
        "<textarea id='t' style='position:absolute;left:0;top:100px;width:200px;height:60px'>"
        "some text</textarea>"
        "<p id='p' style='position:absolute;left:0;top:200px;margin:0;font-size:30px'>"
        "chosen words</p></body>");
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "next.html"));
    ASSERT_TRUE(h.load(dir / "menu.html"));  // so that 戻る has somewhere to go

    struct Place {
        const char* name;
        double x, y;
        const char* prepare;  // a script run first
    } places[] = {
        {"page", 400, 400, ""},
        {"link", 20, 20, ""},
        {"editable text", 50, 130, "t.focus(); t.select(); ''"},
        {"chosen text", 30, 215,
         "getSelection().selectAllChildren(document.getElementById('p')); ''"},
    };
    std::vector<WebKitContextMenuAction> seenActions;
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        if (*place.prepare) h.evaluate(place.prepare);
        const std::vector<std::string> labels = menu_at(h, place.x, place.y, seenActions);
        EXPECT_FALSE(labels.empty());
        for (const std::string& label : labels) EXPECT_FALSE(is_english(label)) << label;
    }
    // The entries the engine leaves in English were among those looked at.
    for (WebKitContextMenuAction action :
         {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
          WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
          WEBKIT_CONTEXT_MENU_ACTION_COPY})
        EXPECT_NE(std::count(seenActions.begin(), seenActions.end(), action), 0) << action;
}

// The print preview prints to a file itself; under a Japanese locale the toolkit's file printer
// is called 「ファイルに出力する」, and a printer asked for by its English name is not found.
TEST_F(InJapanese, PrintingToAFileFindsTheFilePrinter) {
    TempDir dir;
    qmtest::write_file(dir / "page.html", "<title>Page</title><p>printed</p>");
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "page.html"));
    bool finished = false;
    std::exception_ptr failure;
    h.browser.print_to_pdf(dir / "out.pdf", [&](std::exception_ptr error) {
        failure = error;
        finished = true;
    });
    ASSERT_TRUE(qmtest::run_until([&] { return finished; }, std::chrono::seconds(30)));
    ASSERT_FALSE(failure) << qm::error_message(failure);
    EXPECT_EQ(qmtest::read_file(dir / "out.pdf").rfind("%PDF", 0), 0u);
}

// A folder opened in the pane is listed by the program: folders first, names escaped, sizes and
// dates in the form the file list uses, nothing hidden and no script.
TEST_F(InJapanese, AFolderIsListedOnAPageOfOurOwn) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    qmtest::write_file(dir / "b.txt", std::string(2000, 'x'));
    qmtest::write_file(dir / "<a>&.html", "");
    qmtest::write_file(dir / ".hidden", "");
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir.path()));
    ASSERT_TRUE(qmtest::run_until([&] { return h.evaluate("document.title") == dir.path(); }));
    EXPECT_EQ(h.browser.location().rfind(dir.path(), 0), 0u) << h.browser.location();
    EXPECT_EQ(h.evaluate("document.scripts.length"), "0");
    EXPECT_EQ(h.evaluate("document.querySelector('meta[http-equiv=Content-Security-Policy]')"
                         ".content.startsWith(\"default-src 'none'\")"),
              "true");
    EXPECT_EQ(h.evaluate("[...document.querySelectorAll('th')].map(t => t.textContent).join()"),
              "名前,サイズ,種類,更新日時");
    EXPECT_EQ(h.evaluate("[...document.querySelectorAll('td:first-child')].map(t => "
                         "t.textContent).join('|')"),
              "..|sub|<a>&.html|b.txt");
    EXPECT_EQ(h.evaluate("document.querySelector('tr:last-child td:nth-child(2)').textContent"),
              "2 KB");
    EXPECT_EQ(h.evaluate("/^\\d{4}\\/\\d\\d\\/\\d\\d \\d\\d:\\d\\d$/.test("
                         "document.querySelector('tr:last-child td:last-child').textContent)"),
              "true");
}

// Relabelled entries still do what the engine's did: a control character goes into the text,
// 戻る goes back.
TEST_F(InJapanese, RelabelledEntriesKeepTheirActions) {
    TempDir dir;
    qmtest::write_file(dir / "first.html", "<title>First</title>");
    qmtest::write_file(dir / "typing.html",
                       "<!DOCTYPE html><body style='margin:0'><textarea id='t' "
                       "style='width:300px;height:100px'>ab</textarea></body>");
    BrowserHarness h;
    ASSERT_TRUE(h.load(dir / "first.html"));
    ASSERT_TRUE(h.load(dir / "typing.html"));
    h.evaluate("t.focus(); t.setSelectionRange(1, 1); ''");
    std::vector<WebKitContextMenuAction> actions;
    menu_at(h, 50, 50, actions, "ZWS ゼロ幅スペース(_Z)");
    EXPECT_TRUE(qmtest::run_until([&] {
        return h.evaluate("t.value.includes('\\u200B')") == "true";
    })) << h.evaluate("escape(t.value)");
    const std::size_t finished = h.of("Finished").size();
    menu_at(h, 400, 300, actions, "戻る(_B)");
    ASSERT_TRUE(h.wait_for_documents(finished + 1));
    EXPECT_EQ(h.browser.location(), dir / "first.html");
}

}  // namespace
