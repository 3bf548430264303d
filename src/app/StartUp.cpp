/*
 * Prepares the main form on creation and saves its settings on closing. The error handlers go in
 * before the settings are loaded and the start location is opened.
 */
#include "app/App.h"
#include "app/StartLocation.h"
#include "mainwindow/Main.h"

namespace qm {

void InstallExceptionHook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Glib adds each handler to a list instead of replacing the last, hence the flag above.
    Glib::add_exception_handler([] { ReportError(std::current_exception()); });
}

void TMainForm::FormCreate() {
    FLastCompletedUrl.clear();
    InstallExceptionHook();
    SetApplicationErrorHandler([this](std::exception_ptr error) { AppException(error); });
    Quietly([&] {
        std::string rememberedFolder;
        LoadSettings(rememberedFolder);
        LoadFavoriteFolders(menuPathMenu);
        // Must follow LoadSettings, which receives rememberedFolder to fill.
        StartLocation start =
            ResolveStartLocation(FEnvironment.args, rememberedFolder, FEnvironment.documentsFolder);
        if (start.isFile) ShellListView.set_sensitive(true);
        OpenLocation(start.path);
        WebBrowser->Navigate("about:blank");
    });
}

void TMainForm::FormClose() {
    if (FClosed) return;
    FClosed = true;
    SaveSettings();
}

}  // namespace qm
