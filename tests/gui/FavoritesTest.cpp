/*
 * Checks the favourites menu and its editor through the running main window: folders stored in the
 * settings file become menu captions, and the editor's list goes back to the file and the menu on
 * OK only. Tests that need stored folders write the file before start(), which shows the window
 * and puts the fixture's own editor and message box handler in place. From then on
 * edit_favorites() plays the user, and the menu, the file and the recorded messages are compared.
 */
#include "MainWindowFixture.h"
#include "support/ModalAnswers.h"

#include "favorites/FavoritesEditor.h"
#include "ini/IniFile.h"
#include "widgets/MessageDialog.h"
#include "widgets/Modal.h"

#include <cstdlib>
#include <filesystem>

using namespace qmtest;

namespace {

class Favorites : public MainWindowTest {
protected:
    qm::FavoritesEditor editor;
    std::vector<std::string> messages;

    // Title, text and icon go into one string, so a single comparison checks all three. They are
    // read before the click, which may end the box.
    void record_and_close(qm::MessageDialog& box) {
        messages.push_back(box.get_title() + "|" + box.text() + "|" + box.icon_name());
        box.buttons().front()->clicked();
    }

    qm::MainWindow& start() {
        qm::MainWindow& f = show();
        // The window gets a pointer to the fixture's editor, so a test can fill and read the very
        // object the menu opens.
        f.set_favorites_editor([&] { return &editor; });
        qmtest::answer_modal_windows([this](qm::MessageDialog& box) { record_and_close(box); });
        return f;
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to go before the window and the fixture do.
        qmtest::stop_answering_modal_windows();
        MainWindowTest::TearDown();
    }
    std::vector<std::string> menu_captions() {
        std::vector<std::string> captions;
        for (Gtk::Widget* child : window->menu().favorites_menu.get_children()) {
            // A separator is a Gtk::MenuItem too, so the cast alone would let it through; it and
            // the edit item are left out by address.
            if (auto* item = dynamic_cast<Gtk::MenuItem*>(child);
                item && item != &window->menu().edit_favorites_item &&
                item != &window->menu().separator7) {
                // With underlines on, GTK would take a "_" in a folder's name as a mnemonic mark
                // and not show it.
                EXPECT_FALSE(item->get_use_underline());
                captions.push_back(item->get_label());
            }
        }
        return captions;
    }
    // Opens the editor from the menu, lets `edit` change its list, and closes it with OK or not.
    void edit_favorites(const std::function<void()>& edit, bool ok) {
        // Queued before the menu item is activated, so that it runs in the main loop while the
        // editor is open. It captures by reference, so it must have run by the time this function
        // returns.
        Glib::signal_idle().connect_once([&] {
            edit();
            (ok ? editor.ok_button : editor.cancel_button).clicked();
        });
        window->menu().edit_favorites_item.activate();
    }
};

TEST_F(Favorites, MenuListsTheStoredFoldersAsTheyStand) {
    std::filesystem::create_directory(dir / "a&b");
    // Kept are 2, 4, 5 and 20, in the order of their numbers and not of their lines. Left out are
    // 21, "01" with its leading zero, "a", and 3 with its blank value; the second "/twenty" is no
    // duplicate to drop.
    write_file(settings_path(),
               "[FavoritesFolders]\r\n2=/two\r\n20=/twenty\r\n21=/no\r\n01=/no\r\n"
               "a=/no\r\n3=   \r\n4=/twenty\r\n5=" +
                   (dir / "a&b") + "\r\n");
    start();
    EXPECT_EQ(menu_captions(),
              (std::vector<std::string>{"/two", "/twenty", dir / "a&b", "/twenty"}));
    window->menu().favorites_menu.show();
    EXPECT_TRUE(window->menu().separator7.get_visible());
    window->menu().favorites_menu.hide();
}

TEST_F(Favorites, OkSavesTheEditorsListAndRebuildsTheMenu) {
    write_file(settings_path(),
               "[FavoritesFolders]\r\n1=/1\r\n2=/2\r\n3=/3\r\n4=/4\r\n5=/5\r\n"
               "[View]\r\nToolBar=1\r\n");
    start();
    edit_favorites(
        [&] {
            EXPECT_EQ(editor.folders(), (std::vector<std::string>{"/1", "/2", "/3", "/4", "/5"}));
            editor.clear_folders();
            for (const char* path : {"/x", "/y", "/z"}) editor.append_folder(path);
        },
        true);
    qm::IniFile ini(settings_path());
    // Five entries become three: keys 4 and 5 must go from the file, while the unrelated [View]
    // section stays.
    EXPECT_EQ(ini.read_section("FavoritesFolders"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(ini.read_string("View", "ToolBar", ""), "1");
    EXPECT_EQ(menu_captions(), (std::vector<std::string>{"/x", "/y", "/z"}));

    edit_favorites(
        [&] {
            editor.clear_folders();
            for (int i = 1; i <= 20; ++i) editor.append_folder("/f" + std::to_string(i));
        },
        true);
    EXPECT_EQ(qm::IniFile(settings_path()).read_string("FavoritesFolders", "20", ""), "/f20");
    EXPECT_EQ(menu_captions().size(), 20u);

    // An empty list takes the whole section away instead of leaving a bare header.
    edit_favorites([&] { editor.clear_folders(); }, true);
    EXPECT_FALSE(qm::IniFile(settings_path()).section_exists("FavoritesFolders"));
    EXPECT_TRUE(menu_captions().empty());
    window->menu().favorites_menu.show();
    EXPECT_FALSE(window->menu().separator7.get_visible());
    window->menu().favorites_menu.hide();
}

// The editor's folder picker starts in the folder the window shows.
TEST_F(Favorites, ThePickerStartsInTheShownFolder) {
    std::filesystem::create_directory(dir / "shown");
    qm::MainWindow& f = start();
    f.folder_panes().show_folder(dir / "shown");
    ASSERT_TRUE(run_until([&] { return f.folder_panes().current_folder() == dir / "shown"; }));
    std::string startedIn;
    // Read inside the callback, while the editor is open; an editor that never opened would leave
    // the string empty and fail the comparison.
    edit_favorites([&] { startedIn = editor.start_folder(); }, false);
    EXPECT_EQ(startedIn, dir / "shown");
}

TEST_F(Favorites, CancelLeavesTheFileAndTheMenuAlone) {
    const std::string stored = "[FavoritesFolders]\r\n1=/kept\r\n";
    write_file(settings_path(), stored);
    start();
    edit_favorites([&] { editor.append_folder("/new"); }, false);
    EXPECT_EQ(read_file(settings_path()), stored);
    EXPECT_EQ(menu_captions(), std::vector<std::string>{"/kept"});
}

TEST_F(Favorites, ARefusedSaveShowsTheErrorBoxAndKeepsTheOldFile) {
    const std::string stored = "[FavoritesFolders]\r\n1=/kept\r\n";
    write_file(settings_path(), stored);
    start();
    // Nothing can be created, renamed or removed in an immutable folder, even by root, whom mode
    // bits would not stop.
    if (std::system(("chattr +i '" + dir.path() + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "this file system cannot make a folder immutable";
    }
    std::string box;
    qmtest::answer_modal_windows(
        [this](qm::MessageDialog& b) { record_and_close(b); },
        [&](Gtk::Dialog& d) {
            box = dynamic_cast<Gtk::MessageDialog&>(d).property_text().get_value();
            d.response(Gtk::RESPONSE_OK);
        });
    edit_favorites([&] { editor.clear_folders(); }, true);
    // Replaces the handler that holds a reference to the local string.
    qmtest::answer_modal_windows([this](qm::MessageDialog& b) { record_and_close(b); });
    // Lifted before the checks, since an immutable folder could not be deleted afterwards.
    std::system(("chattr -i '" + dir.path() + "'").c_str());
    EXPECT_EQ(box, "ｱﾌﾟﾘｹｰｼｮﾝ内部で何らかのｴﾗｰが発生しました．\n" + settings_path() +
                       " に書き込めません.");
    EXPECT_EQ(read_file(settings_path()), stored);
    EXPECT_EQ(menu_captions(), std::vector<std::string>{"/kept"}) << "the menu is not rebuilt";
}

TEST_F(Favorites, AFolderThatIsGoneIsReported) {
    write_file(settings_path(), "[FavoritesFolders]\r\n1=" + (dir / "gone") + "\r\n");
    start();
    auto items = window->menu().favorites_menu.get_children();
    // The stored folder is the menu's last child; activating it leads to the message that
    // record_and_close() notes down.
    dynamic_cast<Gtk::MenuItem*>(items.back())->activate();
    EXPECT_EQ(messages, std::vector<std::string>{"エラー|フォルダが見つかりません。|dialog-error"});
    EXPECT_EQ(menu_captions().size(), 1u) << "the entry stays";
}

}  // namespace
