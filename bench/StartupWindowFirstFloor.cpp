// The second floor of the start-up benchmark: a window that draws itself first, a folder tree
// above a list beside an empty pane, and makes its one web view only after that first frame,
// then shows "about:blank" in it. Its first frame is the least a window of the program's shape
// can cost; the engine then costs what the bare floor's does.

#include "FirstDocumentReport.h"
#include "base/Errors.h"
#include "base/GHandles.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/liststore.h>
#include <gtkmm/main.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

namespace {

void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer report) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    qm::guarded([&] { static_cast<qmbench::FirstDocumentReport*>(report)->document_finished(); });
}

struct NameColumns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> name;
    NameColumns() { add(name); }
};

// A few rows, as the panes show a home folder's before its reading is in.
template <class Store>
void fill(Store& store, const NameColumns& columns) {
    for (const char* name : {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos"})
        (*store.append())[columns.name] = name;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    Gtk::Main::init_gtkmm_internals();

    NameColumns columns;
    Glib::RefPtr<Gtk::TreeStore> folders = Gtk::TreeStore::create(columns);
    Glib::RefPtr<Gtk::ListStore> files = Gtk::ListStore::create(columns);
    fill(*folders.get(), columns);
    fill(*files.get(), columns);
    Gtk::TreeView tree(folders), list(files);
    tree.append_column("", columns.name);
    list.append_column("名前", columns.name);
    Gtk::ScrolledWindow tree_scroll, list_scroll;
    tree_scroll.add(tree);
    list_scroll.add(list);
    Gtk::Paned left(Gtk::ORIENTATION_VERTICAL), main_paned(Gtk::ORIENTATION_HORIZONTAL);
    left.pack1(tree_scroll, true, false);
    left.pack2(list_scroll, true, false);
    Gtk::Box pane;
    main_paned.pack1(left, false, false);
    main_paned.pack2(pane, true, false);
    main_paned.set_position(250);

    Gtk::Window window;
    window.set_default_size(800, 600);
    window.add(main_paned);
    window.show_all();
    qmbench::FirstDocumentReport report(window);

    // Right after the frame that drew the window: the engine's settings, its view and its load.
    qm::ScopedConnection drawn, later;
    drawn = window.signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) {
            drawn.reset();
            later = Glib::signal_idle().connect(
                [&] {
                    auto settings = qm::GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
                    webkit_settings_set_hardware_acceleration_policy(
                        settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
                    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
                    GtkWidget* view = webkit_web_view_new_with_settings(settings.get());
                    gtk_container_add(GTK_CONTAINER(pane.gobj()), view);
                    gtk_widget_set_hexpand(view, TRUE);
                    gtk_widget_show(view);
                    g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), &report);
                    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "about:blank");
                    return false;
                },
                GDK_PRIORITY_REDRAW + 1);
            return false;
        },
        false);
    gtk_main();
    return 0;
}
