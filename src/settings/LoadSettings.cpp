/*
 * Applies the stored layout to the main window and hands the remembered folder back through the
 * reference. The reads depend on one another: the restored width limits the tree splitter, and the
 * restored height less menu and bars limits the list splitter. Without a settings file it only
 * centres a window of the designed size.
 */
#include "mainwindow/MainWindow.h"
#include "base/FileSystem.h"
#include "ini/IniFile.h"
#include "settings/SettingsTable.h"

namespace qm {
namespace {

constexpr int kDesignedWidth = 800;
constexpr int kDesignedHeight = 600;

}  // namespace

void MainWindow::load_settings(std::string& rememberedFolder) {
    rememberedFolder.clear();
    const Gdk::Rectangle screen = screen_size();
    RestoreContext context{screen.get_width(), screen.get_height()};

    bool finished = quietly([&] {
        const std::string path = settings_file_path();
        if (!file_exists(path)) {
            int width = std::min(kDesignedWidth, context.screenWidth);
            int height = std::min(kDesignedHeight, context.screenHeight);
            // On a 1920 by 1080 screen this gives left 560 and top 240; a screen smaller than the
            // design shrinks the window and puts that side at 0.
            placement_.set_bounds({(context.screenWidth - width) / 2,
                                  (context.screenHeight - height) / 2, width, height});
            return;
        }
        const IniFile ini(path);
        int height = read_restored(ini, SettingKey::height, context);
        int width = read_restored(ini, SettingKey::width, context);
        int top = read_restored(ini, SettingKey::top, context);
        int left = read_restored(ini, SettingKey::left, context);
        placement_.set_bounds({left, top, width, height});

        // Must be set before the tree width is read, because its rule compares against it: with a
        // width of 640, a stored 700 becomes 160.
        context.clientWidth = width;
        main_paned.set_position(read_restored(ini, SettingKey::tree, context));
        // The left pane's height for the restored size, tool bar and status bar still shown.
        context.leftPaneHeight = height - menu_and_bars_height();
        left_paned.set_position(read_restored(ini, SettingKey::list_top, context));

        auto flag = [&](SettingKey key) { return read_restored(ini, key, context); };
        if (flag(SettingKey::State) == 2) placement_.maximize();
        if (flag(SettingKey::ToolBar) == 0) {
            // The mark is first put opposite to the stored state, and the toggle is called from
            // there.
            tool_bar_item.set_checked(true);
            toggle_tool_bar();
        }
        if (flag(SettingKey::status_bar) == 0) {
            status_bar_item.set_checked(true);
            toggle_status_bar();
        }
        if (flag(SettingKey::Hidden) == 1) {
            hidden_files_item.set_checked(false);
            toggle_hidden_files();
        }
        const SettingDef& last = setting(SettingKey::Last);
        std::string folder = ini.read_string(last.section, last.name, "");
        if (directory_exists(folder)) rememberedFolder = folder;
    });
    // A run that broke off gives no folder; bounds and splitters already applied are not undone
    // here.
    if (!finished) rememberedFolder.clear();
}

}  // namespace qm
