#pragma once
// The main window: every control the subsystems act on, grouped by subsystem. Each subsystem's
// handlers are defined in that subsystem's folder.

#include "mainwindow/LayoutPanels.h"
#include "mainwindow/MenuRules.h"
#include "mainwindow/StatusBar.h"
#include "mainwindow/WindowPlacement.h"
#include "platform/Errors.h"
#include "platform/ShellListView.h"
#include "platform/ShellTreeView.h"
#include "platform/WebBrowser.h"

#include <gtkmm.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class TfrmVersion;
class TPathForm;

// What the main window takes from the machine. The program uses DefaultEnvironment(); tests
// give their own settings file, screen size, Documents folder and browser.
struct TEnvironment {
    std::vector<std::string> args;  // the command line without the program name
    std::string settingsPath;
    std::optional<Gdk::Rectangle> screen;  // the primary monitor when not given
    std::function<std::string()> documentsFolder;
    std::function<std::unique_ptr<TWebBrowser>()> makeBrowser;
};

TEnvironment DefaultEnvironment(const std::vector<std::string>& args);

class TMainForm : public Gtk::Window {
public:
    explicit TMainForm(TEnvironment environment);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // --- Application shell -------------------------------------------------------------------
    Gtk::Box pnlRoot{Gtk::ORIENTATION_VERTICAL};
    Gtk::MenuBar menuMain;
    Gtk::Frame pnlTop;
    Gtk::Box pnlTopBox{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Frame pnlTopLeft;
    Gtk::Box ToolBar1{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Frame pnlTopClient;
    TShrinkableFixed pnlTopClientArea;
    Gtk::ComboBoxText cmbAddr{true};
    Gtk::Frame pnlTopRight;
    Gtk::Box ToolBar2{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Button btnGoBack, btnGoForward, btnStop, btnRefresh, btnGoHome, btnGo, btnPrint;
    TStatusBar StatusBar;
    Gtk::Paned splMain{Gtk::ORIENTATION_HORIZONTAL};  // sizes pnlLeft
    Gtk::Box pnlLeft{Gtk::ORIENTATION_VERTICAL};
    Gtk::Paned splLeft{Gtk::ORIENTATION_VERTICAL};  // sizes pnlLeftTop
    Gtk::Box pnlLeftTop{Gtk::ORIENTATION_VERTICAL};
    Gtk::Box pnlClient{Gtk::ORIENTATION_VERTICAL};

    // Main menu.
    Gtk::MenuItem menuFile, mnSaveAs, mnSetting, mnPrint, mnPreview, mnProperty, mnExit;
    Gtk::MenuItem menuEdit, mnCut, mnCopy, mnPaste, mnSelect;
    Gtk::MenuItem menuView, mnGoBack, mnGoForward, mnGoHome, mnStop, mnRefresh, mnFontSize;
    TCheckMenuItem mnToolBar, mnStatusBar, mnHidden;
    TCheckMenuItem mnFont4, mnFont3, mnFont2, mnFont1, mnFont0;
    Gtk::MenuItem menuPath, mnSetPath;
    Gtk::MenuItem mnHelp, mnVersion;
    Gtk::SeparatorMenuItem mnSep01, mnSep02, mnSep03, mnSep04, mnSep05, mnSep06, mnSep07;
    Gtk::Menu menuFileMenu, menuEditMenu, menuViewMenu, mnFontSizeMenu, menuPathMenu, mnHelpMenu;

    void pnlTopResize();
    void pnlLeftResize();
    void pnlLeftTopResize();
    void mnToolBarClick();
    void mnStatusBarClick();
    void mnHiddenClick();
    void mnExitClick();
    void mnVersionClick();

    // Life cycle.
    void FormCreate();
    void FormClose();
    void AppException(std::exception_ptr error);
    std::string SettingsFilePath() const { return FEnvironment.settingsPath; }
    Gdk::Rectangle ScreenSize() const;
    TWindowPlacement& Placement() { return FPlacement; }
    void SetVersionForm(TfrmVersion* form) { frmVersion = form; }
    void SetPathForm(TPathForm* form) { PathForm = form; }

    // --- Settings ----------------------------------------------------------------------------
    void LoadSettings(std::string& rememberedFolder);
    void SaveSettings();

    // --- Browser pane ------------------------------------------------------------------------
    std::unique_ptr<TWebBrowser> WebBrowser;
    std::string FLastCompletedUrl;

    // Navigation and address box.
    void btnGoClick();
    void cmbAddrClick();
    bool cmbAddrKeyDown(GdkEventKey* event);
    void btnGoBackClick();
    void btnGoForwardClick();
    void btnStopClick();
    void btnRefreshClick();
    void btnGoHomeClick();
    void WebBrowserStatusTextChange(const std::string& text);
    void WebBrowserCommandStateChange(int command, bool enable);
    void WebBrowserNewWindow2();
    void WebBrowserNavigateComplete2(const std::string& url);
    void WebBrowserDocumentComplete(const std::string& url);

    // Page commands.
    void menuFileClick();
    void mnSaveAsClick();
    void mnSettingClick();
    void mnPrintClick();
    void mnPreviewClick();
    void mnPropertyClick();
    void menuEditClick();
    void menuCutClick();
    void menuCopyClick();
    void menuPasteClick();
    void menuSelectClick();
    void mnFontSizeClick();
    void mnFontClick(Gtk::MenuItem* sender);

    // --- Favourite folders -------------------------------------------------------------------
    void LoadFavoriteFolders(Gtk::Menu& menu);
    void LoadFavoriteFolders(TPathForm& editor);
    void SaveFavoriteFolders();
    void FavoriteFolderClick(Gtk::MenuItem* sender);
    void btnPathClick();

    // --- Folder panes ------------------------------------------------------------------------
    TShellTreeView ShellTreeView;
    TShellListView ShellListView;
    std::string TreePath() const { return ShellTreeView.Path(); }
    void ClearFileSelection() { ShellListView.ClearSelection(); }
    // Moves the tree to a folder and scrolls it into view.
    void ShowFolderInTree(const std::string& folder);

    void OpenLocation(const std::string& path);
    void WMDropFiles(const std::vector<std::string>& uris);
    void ShellListViewChange(int row, TShellListView::TItemChange change);
    void ShellListViewDblClick();

private:
    // Each subsystem joins its handlers to the controls and the browser's events.
    void ConnectNavigation();
    void ConnectPageCommands();
    void ConnectFavorites();
    void ConnectFolderPanes();

    void BuildControls();
    void BuildMenu();
    void ApplyStyle();
    void DesignedLayout();
    int MenuAndBarsHeight() const;
    bool on_delete_event(GdkEventAny* event) override;

    TEnvironment FEnvironment;
    TWindowPlacement FPlacement{*this};
    TfrmVersion* frmVersion = nullptr;
    TPathForm* PathForm = nullptr;
    struct FavoriteEntry {
        std::unique_ptr<Gtk::MenuItem> item;
        std::string path;  // the stored bytes; the caption shows them as text
    };
    std::vector<FavoriteEntry> FFavoriteEntries;
    bool FClosed = false;
    bool FSelectingHistory = false;  // the program's own choice of the top history entry
    std::vector<std::string> FAddressHistory;  // the box's list, as the locations' own bytes
};

}  // namespace qm
