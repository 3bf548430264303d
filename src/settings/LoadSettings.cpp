#include "mainwindow/Main.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "settings/SettingsTable.h"

namespace qm {
namespace {

constexpr int kDesignedWidth = 800;
constexpr int kDesignedHeight = 600;

}  // namespace

void TMainForm::LoadSettings(std::string& rememberedFolder) {
    rememberedFolder.clear();
    const Gdk::Rectangle screen = ScreenSize();
    RestoreContext context{screen.get_width(), screen.get_height()};

    bool finished = Quietly([&] {
        const std::string path = SettingsFilePath();
        if (!FileExists(path)) {
            int width = std::min(kDesignedWidth, context.screenWidth);
            int height = std::min(kDesignedHeight, context.screenHeight);
            FPlacement.SetBounds({(context.screenWidth - width) / 2,
                                  (context.screenHeight - height) / 2, width, height});
            return;
        }
        const TIniFile ini(path);
        int height = ReadRestored(ini, SettingKey::Height, context);
        int width = ReadRestored(ini, SettingKey::Width, context);
        int top = ReadRestored(ini, SettingKey::Top, context);
        int left = ReadRestored(ini, SettingKey::Left, context);
        FPlacement.SetBounds({left, top, width, height});

        context.clientWidth = width;
        splMain.set_position(ReadRestored(ini, SettingKey::Tree, context));
        // The left pane's height for the restored size, tool bar and status bar still shown.
        context.leftPaneHeight = height - MenuAndBarsHeight();
        splLeft.set_position(ReadRestored(ini, SettingKey::ListTop, context));

        auto flag = [&](SettingKey key) { return ReadRestored(ini, key, context); };
        if (flag(SettingKey::State) == 2) FPlacement.Maximize();
        if (flag(SettingKey::ToolBar) == 0) {
            mnToolBar.SetChecked(true);
            mnToolBarClick();
        }
        if (flag(SettingKey::StatusBar) == 0) {
            mnStatusBar.SetChecked(true);
            mnStatusBarClick();
        }
        if (flag(SettingKey::Hidden) == 1) {
            mnHidden.SetChecked(false);
            mnHiddenClick();
        }
        const SettingDef& last = Setting(SettingKey::Last);
        std::string folder = ini.ReadString(last.section, last.name, "");
        if (DirectoryExists(folder)) rememberedFolder = folder;
    });
    if (!finished) rememberedFolder.clear();
}

}  // namespace qm
