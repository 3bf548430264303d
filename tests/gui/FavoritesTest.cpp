#include "MainFormFixture.h"

#include "favorites/PathForm.h"
#include "platform/IniFile.h"
#include "platform/MessageDialog.h"
#include "platform/ModalHook.h"

#include <cstdlib>
#include <filesystem>

using namespace qmtest;

namespace {

class Favorites : public MainFormTest {
protected:
    qm::TPathForm editor;
    std::vector<std::string> messages;

    qm::TMainForm& Start() {
        qm::TMainForm& f = Show();
        f.SetPathForm(&editor);
        qm::SetMessageDlgHook([this](qm::TMessageDialog& box) {
            messages.push_back(box.get_title() + "|" + box.Text() + "|" + box.IconName());
            box.Buttons().front()->clicked();
        });
        return f;
    }
    void TearDown() override {
        qm::SetMessageDlgHook(nullptr);
        MainFormTest::TearDown();
    }
    std::vector<std::string> MenuCaptions() {
        std::vector<std::string> captions;
        for (Gtk::Widget* child : form->menuPathMenu.get_children()) {
            if (auto* item = dynamic_cast<Gtk::MenuItem*>(child);
                item && item != &form->mnSetPath && item != &form->mnSep07) {
                EXPECT_FALSE(item->get_use_underline());
                captions.push_back(item->get_label());
            }
        }
        return captions;
    }
    // Opens the editor from the menu, lets `edit` change its list, and closes it with OK or not.
    void EditFavorites(const std::function<void()>& edit, bool ok) {
        Glib::signal_idle().connect_once([&] {
            edit();
            (ok ? editor.btnOK : editor.btnCancel).clicked();
        });
        form->mnSetPath.activate();
    }
};

TEST_F(Favorites, MenuListsTheStoredFoldersAsTheyStand) {
    std::filesystem::create_directory(dir / "a&b");
    WriteFile(SettingsPath(), "[FavoritesFolders]\r\n2=/two\r\n20=/twenty\r\n21=/no\r\n01=/no\r\n"
                              "a=/no\r\n3=   \r\n4=/twenty\r\n5=" + (dir / "a&b") + "\r\n");
    Start();
    EXPECT_EQ(MenuCaptions(),
              (std::vector<std::string>{"/two", "/twenty", dir / "a&b", "/twenty"}));
    form->menuPathMenu.show();
    EXPECT_TRUE(form->mnSep07.get_visible());
    form->menuPathMenu.hide();
}

TEST_F(Favorites, OkSavesTheEditorsListAndRebuildsTheMenu) {
    WriteFile(SettingsPath(), "[FavoritesFolders]\r\n1=/1\r\n2=/2\r\n3=/3\r\n4=/4\r\n5=/5\r\n"
                              "[View]\r\nToolBar=1\r\n");
    Start();
    EditFavorites([&] {
        EXPECT_EQ(editor.Folders(), (std::vector<std::string>{"/1", "/2", "/3", "/4", "/5"}));
        editor.ClearFolders();
        for (const char* path : {"/x", "/y", "/z"}) editor.AppendFolder(path);
    }, true);
    qm::TIniFile ini(SettingsPath());
    EXPECT_EQ(ini.ReadSection("FavoritesFolders"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(ini.ReadString("View", "ToolBar", ""), "1");
    EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"/x", "/y", "/z"}));

    EditFavorites([&] {
        editor.ClearFolders();
        for (int i = 1; i <= 20; ++i) editor.AppendFolder("/f" + std::to_string(i));
    }, true);
    EXPECT_EQ(qm::TIniFile(SettingsPath()).ReadString("FavoritesFolders", "20", ""), "/f20");
    EXPECT_EQ(MenuCaptions().size(), 20u);

    EditFavorites([&] { editor.ClearFolders(); }, true);
    EXPECT_FALSE(qm::TIniFile(SettingsPath()).SectionExists("FavoritesFolders"));
    EXPECT_TRUE(MenuCaptions().empty());
    form->menuPathMenu.show();
    EXPECT_FALSE(form->mnSep07.get_visible());
    form->menuPathMenu.hide();
}

TEST_F(Favorites, CancelLeavesTheFileAndTheMenuAlone) {
    const std::string stored = "[FavoritesFolders]\r\n1=/kept\r\n";
    WriteFile(SettingsPath(), stored);
    Start();
    EditFavorites([&] { editor.AppendFolder("/new"); }, false);
    EXPECT_EQ(ReadFile(SettingsPath()), stored);
    EXPECT_EQ(MenuCaptions(), std::vector<std::string>{"/kept"});
}

TEST_F(Favorites, ARefusedSaveShowsTheErrorBoxAndKeepsTheOldFile) {
    const std::string stored = "[FavoritesFolders]\r\n1=/kept\r\n";
    WriteFile(SettingsPath(), stored);
    Start();
    if (std::system(("chattr +i '" + dir.path() + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "this file system cannot make a folder immutable";
    }
    std::string box;
    qm::SetModalHook([&](Gtk::Dialog& d) {
        box = dynamic_cast<Gtk::MessageDialog&>(d).property_text().get_value();
        d.response(Gtk::RESPONSE_OK);
    });
    EditFavorites([&] { editor.ClearFolders(); }, true);
    qm::SetModalHook({});
    std::system(("chattr -i '" + dir.path() + "'").c_str());
    EXPECT_EQ(box, "ｱﾌﾟﾘｹｰｼｮﾝ内部で何らかのｴﾗｰが発生しました．\n" + SettingsPath() +
                       " に書き込めません.");
    EXPECT_EQ(ReadFile(SettingsPath()), stored);
    EXPECT_EQ(MenuCaptions(), std::vector<std::string>{"/kept"}) << "the menu is not rebuilt";
}

TEST_F(Favorites, AFolderThatIsGoneIsReported) {
    WriteFile(SettingsPath(), "[FavoritesFolders]\r\n1=" + (dir / "gone") + "\r\n");
    Start();
    auto items = form->menuPathMenu.get_children();
    dynamic_cast<Gtk::MenuItem*>(items.back())->activate();
    EXPECT_EQ(messages, std::vector<std::string>{"エラー|フォルダが見つかりません。|dialog-error"});
    EXPECT_EQ(MenuCaptions().size(), 1u) << "the entry stays";
}

}  // namespace
