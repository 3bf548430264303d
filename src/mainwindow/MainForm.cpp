/*
 * Builds the main window and answers questions about its measurements. The constructor creates the
 * browser, lays out the controls and menu, connects navigation, sets the designed sizes and shows
 * the contents, then hands over to FormCreate. After that, size changes of three panels call their
 * resize methods, and a request to close the window runs FormClose.
 */
#include "mainwindow/Main.h"

#include "mainwindow/Style.css.h"
#include "resources/Pictures.h"

namespace qm {
namespace {

// The button is a pointer to member, so a row names a control without holding a window;
// `this->*def.button` finds the real one.
struct ToolButtonDef {
    Gtk::Button TMainForm::*button;
    int picture;
    const char* hint;
    bool enabled;
};

void SetPanel(Gtk::Frame& frame, const char* look) {
    frame.set_shadow_type(Gtk::SHADOW_IN);
    frame.get_style_context()->add_class(look);
}

}  // namespace

// The order matters: BuildControls packs the browser's widget, so WebBrowser must exist by then,
// and FormCreate comes last because it may count on all the controls.
TMainForm::TMainForm(TEnvironment environment) : FEnvironment(std::move(environment)) {
    set_title("Quillmere");
    set_icon(AppIconPixbuf(48));
    get_style_context()->add_class("qm-main");
    ApplyStyle();
    WebBrowser = FEnvironment.makeBrowser();
    BuildControls();
    BuildMenu();
    ConnectNavigation();
    DesignedLayout();
    pnlRoot.show_all();
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::ApplyStyle() {
    // The provider is added for the whole screen and so serves every window; adding it again would
    // only stack the same rules.
    static bool applied = false;
    if (applied) return;
    applied = true;
    auto css = Gtk::CssProvider::create();
    css->load_from_data(kProgramCss);
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void TMainForm::BuildControls() {
    add(pnlRoot);
    pnlRoot.pack_start(menuMain, Gtk::PACK_SHRINK);
    pnlRoot.pack_start(pnlTop, Gtk::PACK_SHRINK);
    pnlRoot.pack_start(splMain, Gtk::PACK_EXPAND_WIDGET);
    pnlRoot.pack_end(StatusBar, Gtk::PACK_SHRINK);
    pnlRoot.reorder_child(StatusBar, 3);

    // Top bar: the two tool bars and the address box between them.
    SetPanel(pnlTop, "qm-lowered");
    pnlTop.set_size_request(-1, 30);
    pnlTop.add(pnlTopBox);
    SetPanel(pnlTopLeft, "qm-raised");
    SetPanel(pnlTopClient, "qm-blank");
    SetPanel(pnlTopRight, "qm-raised");
    // Both widths leave room for the buttons packed below: five of 23 with a margin of 3 make 118
    // of the 124 here, and two make 49 of the 55 on the right.
    pnlTopLeft.set_size_request(124, -1);
    pnlTopRight.set_size_request(55, -1);
    pnlTopBox.pack_start(pnlTopLeft, Gtk::PACK_SHRINK);
    pnlTopBox.pack_start(pnlTopClient, Gtk::PACK_EXPAND_WIDGET);
    pnlTopBox.pack_end(pnlTopRight, Gtk::PACK_SHRINK);
    pnlTopLeft.add(ToolBar1);
    pnlTopRight.add(ToolBar2);
    pnlTopClient.add(pnlTopClientArea);
    pnlTopClientArea.put(cmbAddr, 3, 3);
    cmbAddr.set_name("cmbAddr");
    cmbAddr.get_style_context()->add_class("qm-address");
    cmbAddr.set_size_request(0, 20);
    ToolBar1.set_margin_start(4 - 1);
    ToolBar2.set_margin_start(4 - 1);
    ToolBar1.set_valign(Gtk::ALIGN_CENTER);
    ToolBar2.set_valign(Gtk::ALIGN_CENTER);

    // The rows' order is the order within each tool bar. Back and Forward start disabled, as a new
    // browser has no history to move through.
    const ToolButtonDef buttons[] = {
        {&TMainForm::btnGoBack, picBack, "戻る", false},
        {&TMainForm::btnGoForward, picForward, "進む", false},
        {&TMainForm::btnStop, picStop, "中止", true},
        {&TMainForm::btnRefresh, picRefresh, "更新", true},
        {&TMainForm::btnGoHome, picHome, "ホーム", true},
        {&TMainForm::btnGo, picGo, "検索", true},
        {&TMainForm::btnPrint, picPrint, "印刷...", true},
    };
    for (const ToolButtonDef& def : buttons) {
        Gtk::Button& button = this->*def.button;
        // Gtk::manage leaves the image to the button, which frees it.
        button.set_image(*Gtk::manage(new Gtk::Image(ToolPicturePixbuf(def.picture))));
        button.set_relief(Gtk::RELIEF_NONE);
        // A click on a tool button thus leaves the keyboard focus where it was, in the page or the
        // address box.
        button.set_can_focus(false);
        button.set_size_request(23, 22);
        button.get_style_context()->add_class("qm-tool");
        button.set_tooltip_text(def.hint);
        button.set_sensitive(def.enabled);
        (&button == &btnGo || &button == &btnPrint ? ToolBar2 : ToolBar1)
            .pack_start(button, Gtk::PACK_SHRINK);
    }

    StatusBar.set_size_request(-1, 21);

    // Left side: folder tree above the file list; browser pane on the right.
    splMain.get_style_context()->add_class("qm-splmain");
    splLeft.get_style_context()->add_class("qm-splleft");
    // When the window is resized, the left pane keeps its width and the browser pane takes up the
    // difference. As neither may shrink below its size request, both stay at least 30 wide.
    splMain.pack1(pnlLeft, false, false);
    splMain.pack2(pnlClient, true, false);
    pnlLeft.set_size_request(30, -1);
    pnlClient.set_size_request(30, -1);
    pnlLeft.pack_start(splLeft, Gtk::PACK_EXPAND_WIDGET);
    // The same rule for heights: the tree keeps its own and the file list takes the difference.
    splLeft.pack1(pnlLeftTop, false, false);
    splLeft.pack2(ShellListView, true, false);
    pnlLeftTop.set_size_request(-1, 30);
    ShellListView.set_size_request(-1, 30);
    pnlLeftTop.pack_start(ShellTreeView, Gtk::PACK_EXPAND_WIDGET);
    SetPanel(ShellTreeView, "qm-sunken");
    SetPanel(ShellListView, "qm-flat");
    ShellListView.set_sensitive(false);
    pnlClient.pack_start(WebBrowser->Widget(), Gtk::PACK_EXPAND_WIDGET);

    // The final `true` connects these after the default handlers, so the resize methods find the
    // new sizes already in place.
    pnlTop.signal_size_allocate().connect([this](Gtk::Allocation&) { pnlTopResize(); }, true);
    pnlLeft.signal_size_allocate().connect([this](Gtk::Allocation&) { pnlLeftResize(); }, true);
    pnlLeftTop.signal_size_allocate().connect([this](Gtk::Allocation&) { pnlLeftTopResize(); },
                                              true);
}

// Runs before FormCreate, so any placement made there replaces these values.
void TMainForm::DesignedLayout() {
    FPlacement.SetBounds({385, 128, 800, 600});
    splMain.set_position(193);
    splLeft.set_position(141);
}

Gdk::Rectangle TMainForm::ScreenSize() const {
    if (FEnvironment.screen) return *FEnvironment.screen;
    auto display = get_display();
    auto monitor = display->get_primary_monitor();
    // Some displays name no primary monitor. The first one is used then, and with no monitor at
    // all the area stays 800 by 600.
    if (!monitor) monitor = display->get_monitor(0);
    Gdk::Rectangle area(0, 0, 800, 600);
    if (monitor) monitor->get_geometry(area);
    return area;
}

// Adds up natural heights rather than allocated ones, so it also gives an answer before the window
// is laid out. Natural heights of 25, 30 and 21 give 76; the status bar's is added in the return.
int TMainForm::MenuAndBarsHeight() const {
    int minimum = 0, natural = 0, bars = 0;
    menuMain.get_preferred_height(minimum, natural);
    bars += natural;
    pnlTop.get_preferred_height(minimum, natural);
    bars += natural;
    StatusBar.get_preferred_height(minimum, natural);
    return bars + natural;
}

// FormClose runs while the controls still exist. Returning false lets GTK go on to close the
// window; true would keep it open.
bool TMainForm::on_delete_event(GdkEventAny*) {
    FormClose();
    return false;
}

}  // namespace qm
