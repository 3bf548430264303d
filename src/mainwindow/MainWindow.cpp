/*
 * Builds the main window and joins its parts. The constructor packs the menu, tool bar, split
 * panes and status bar into one box, connects the signals, sets a default layout and ends with
 * start_up. From then on control runs through signals: an item chosen in the folder panes is
 * loaded in the browser, and the browser's own events clear the list's selection or show another
 * folder. The parts meet here, in the handlers, where the last completed location and the start
 * page flag link one event to the next.
 */
#include "mainwindow/MainWindow.h"

#include "folders/ShortcutFile.h"
#include "mainwindow/Style.css.h"
#include "resources/Pictures.h"
#include "widgets/DesignedLook.h"
#include "widgets/Placement.h"

#include <utility>

namespace qm {

// The member order in the header matters: browser is declared before environment_, so make_browser
// is called before the environment is moved from. It must give a browser, since later members bind
// to *browser. In the body the controls come before the connections, and start_up comes last, when
// the window is fully built.
MainWindow::MainWindow(Environment environment)
    : browser(environment.make_browser()), environment_(std::move(environment)) {
    set_title("Quillmere");
    set_icon(app_icon_pixbuf(48));
    apply_style();
    build_controls();
    connect_browser_parts();
    connect_parts();
    bind_keys();
    designed_layout();
    root_box_.show_all();
    start_up();
}

MainWindow::~MainWindow() = default;

void MainWindow::apply_style() {
    // The provider is added to the whole screen, not to this window, so one call serves later
    // windows too; without the flag each new window would add the same rules again.
    static bool applied = false;
    if (applied) return;
    applied = true;
    use_designed_font();
    auto css = Gtk::CssProvider::create();
    css->load_from_data(kProgramCss);
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void MainWindow::build_controls() {
    add(root_box_);
    // Copies the actions of the command group into the window's own action map, where they get the
    // "win." prefix.
    for (const Glib::ustring& name : commands_.actions()->list_actions())
        add_action(commands_.actions()->lookup_action(name));
    add_accel_group(commands_.accelerators());
    root_box_.pack_start(menu_, Gtk::PACK_SHRINK);
    root_box_.pack_start(tool_bar_, Gtk::PACK_SHRINK);
    root_box_.pack_start(main_paned, Gtk::PACK_EXPAND_WIDGET);
    root_box_.pack_end(status_bar, Gtk::PACK_SHRINK);
    root_box_.reorder_child(status_bar, 3);

    // A width of -1 sets no minimum; just the height is held.
    status_bar.set_size_request(-1, designed_size(21));

    // Left side: folder tree above the file list; browser pane on the right.
    main_paned.get_style_context()->add_class("qm-splmain");
    left_paned.get_style_context()->add_class("qm-splleft");
    // The left panes never shrink below their minimum of 30, so that GTK's own drag of the
    // handle stops there; the layout rules hold settings values to 30 as well.
    main_paned.pack1(left_panel, false, false);
    // This side alone takes the extra width when the window grows, so the left panel keeps the
    // width the user gave it. The file list has the same role below the folder tree.
    main_paned.pack2(browser_panel, true, false);
    left_panel.set_size_request(30, -1);
    browser_panel.set_size_request(30, -1);
    left_panel.pack_start(left_paned, Gtk::PACK_EXPAND_WIDGET);
    left_paned.pack1(tree_panel, false, false);
    left_paned.pack2(folder_panes_.list(), true, true);
    tree_panel.set_size_request(-1, 30);
    folder_panes_.list().set_size_request(-1, 30);
    tree_panel.pack_start(folder_panes_.tree(), Gtk::PACK_EXPAND_WIDGET);
    for (Gtk::ScrolledWindow* pane : std::initializer_list<Gtk::ScrolledWindow*>{
             &folder_panes_.tree(), &folder_panes_.list()}) {
        pane->set_shadow_type(Gtk::SHADOW_IN);
        pane->get_style_context()->add_class("qm-pane");
    }
    browser_panel.pack_start(browser->widget(), Gtk::PACK_EXPAND_WIDGET);

    // The final true runs the handler after GTK's own, so the panel already has its new size when
    // it is called.
    left_panel.signal_size_allocate().connect(
        [this](Gtk::Allocation&) { on_left_panel_size_allocate(); }, true);
    tree_panel.signal_size_allocate().connect(
        [this](Gtk::Allocation&) { on_tree_panel_size_allocate(); }, true);
}

void MainWindow::connect_browser_parts() {
    // The lambdas capture this reference by reference; they stay usable after the function returns
    // because it names a member, not a local object.
    PageCommands& page = page_commands_;
    menu_.file_menu.signal_show().connect([&page] { page.on_file_menu_show(); });
    menu_.edit_menu.signal_show().connect([&page] { page.on_edit_menu_show(); });
    menu_.text_size_menu.signal_show().connect([&page] { page.on_text_size_menu_show(); });
    // Whatever the browser shows now, the file list's selection no longer names it.
    browser_pane_.signal_going_to_address().connect([this] { folder_panes_.clear_selection(); });
    browser_pane_.signal_folder_asked().connect(
        [this](const std::string& folder) { folder_panes_.show_folder(folder); });
    browser_pane_.signal_web_page_committed().connect([this] { folder_panes_.clear_selection(); });
    browser_pane_.signal_finished().connect([this](const std::string& location) {
        // on_folder_panes_item_chosen compares against this to avoid loading the same file twice.
        last_completed_location_ = location;
        // A file named on the command line was chosen before the pane could show it.
        if (std::exchange(start_page_loading_, false)) folder_panes_.announce_chosen_item();
    });
}

void MainWindow::connect_parts() {
    folder_panes_.signal_item_chosen().connect(
        sigc::mem_fun(*this, &MainWindow::on_folder_panes_item_chosen));
    folder_panes_.signal_message().connect(
        [this](const std::string& text) { status_bar.set_simple_text(text); });
    favorites_.signal_folder_chosen().connect(
        [this](const std::string& folder) { folder_panes_.show_folder(folder); });
    // Handing over a function instead of a string lets the favourites ask for the folder shown at
    // that moment, not the one shown at start.
    favorites_.set_shown_folder([this] { return folder_panes_.current_folder(); });

    // Items dropped anywhere on the window go to the folder panes; the page leaves its drops to
    // the window (see WebKitBrowser).
    drag_dest_set({Gtk::TargetEntry("text/uri-list")}, Gtk::DEST_DEFAULT_ALL,
                  Gdk::ACTION_COPY | Gdk::ACTION_LINK | Gdk::ACTION_MOVE);
    signal_drag_data_received().connect([this](const Glib::RefPtr<Gdk::DragContext>& context, int x,
                                               int y, const Gtk::SelectionData& data, guint,
                                               guint time) {
        std::vector<std::string> uris;
        for (const Glib::ustring& uri : data.get_uris()) uris.push_back(uri);
        // The drop point tells the panes whether the items fell on the file list or elsewhere in
        // the window.
        folder_panes_.open_dropped_uris(uris, is_over_file_list(x, y));
        context->drag_finish(true, false, time);
    });
}

bool MainWindow::is_over_file_list(int x, int y) {
    Gtk::Widget& list = folder_panes_.list();
    int list_x = 0, list_y = 0;
    // An unmapped list has no place on screen to hit, and the translation fails when the two
    // widgets share no common ancestor; both count as outside.
    if (!list.get_mapped() || !translate_coordinates(list, x, y, list_x, list_y)) return false;
    // The far edges are excluded: a list 200 wide takes list_x from 0 to 199.
    return list_x >= 0 && list_y >= 0 && list_x < list.get_allocated_width() &&
           list_y < list.get_allocated_height();
}

void MainWindow::on_folder_panes_item_chosen(const std::string& path) {
    quietly([&] {
        // Without a document the pane is not ready. What it completed last is not loaded again,
        // unless another load has started since: the pane must end on the chosen file.
        if (!browser->has_document()) return;
        // Both tests are needed. If a.txt completed last but location() already gives b.txt,
        // choosing a.txt passes the first test and fails the second, so a.txt is loaded again.
        if (path == last_completed_location_ && browser->location() == path) return;
        browser->navigate(preview_address(path));
    });
}

// Gives the window and both splitters usable values before start_up runs. The splitter positions
// are the defaults of a fresh Layout, so changing those defaults changes this too.
void MainWindow::designed_layout() {
    placement_.set_bounds({385, 128, 800, 600});
    main_paned.set_position(Layout{}.tree_width);
    left_paned.set_position(Layout{}.list_top);
}

Gdk::Rectangle MainWindow::screen_size() {
    // A screen given by the environment wins over the real monitor; 800 by 600 is used when no
    // monitor can be found.
    if (environment_.screen) return *environment_.screen;
    return monitor_area(get_display()).value_or(Gdk::Rectangle(0, 0, 800, 600));
}

// Adds up natural heights; the minimum is fetched because the call demands it. Each call
// overwrites natural, so it is added before the next one: 25, 40 and 21 give 86. GTK reports 0 for
// a hidden widget, so a hidden bar adds nothing.
int MainWindow::menu_and_bars_height() const {
    int minimum = 0, natural = 0, bars = 0;
    menu_.get_preferred_height(minimum, natural);
    bars += natural;
    tool_bar_.get_preferred_height(minimum, natural);
    bars += natural;
    status_bar.get_preferred_height(minimum, natural);
    return bars + natural;
}

bool MainWindow::on_delete_event(GdkEventAny*) {
    shut_down();
    // False lets GTK go on closing the window; true would keep it open after shut_down had already
    // run.
    return false;
}

}  // namespace qm
