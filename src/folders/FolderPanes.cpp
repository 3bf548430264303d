#include "folders/PathRules.h"
#include "mainwindow/MainWindow.h"
#include "base/FileSystem.h"
#include "folders/FolderEntries.h"
#include "base/GHandles.h"
#include "base/Text.h"

namespace qm {

void MainWindow::connect_folder_panes() {
    folder_tree.set_list_view(&file_list);
    file_list.signal_change().connect(sigc::mem_fun(*this, &MainWindow::on_file_list_change));
    file_list.signal_dbl_click().connect(
        sigc::mem_fun(*this, &MainWindow::on_file_list_double_click));

    drag_dest_set({Gtk::TargetEntry("text/uri-list")}, Gtk::DEST_DEFAULT_ALL,
                  Gdk::ACTION_COPY | Gdk::ACTION_LINK | Gdk::ACTION_MOVE);
    signal_drag_data_received().connect(
        [this](const Glib::RefPtr<Gdk::DragContext>& context, int, int,
               const Gtk::SelectionData& data, guint, guint time) {
            std::vector<std::string> uris;
            for (const Glib::ustring& uri : data.get_uris()) uris.push_back(uri);
            open_dropped_uris(uris);
            context->drag_finish(true, false, time);
        });
}

void MainWindow::show_folder_in_tree(const std::string& folder) {
    folder_tree.set_path(folder);
    if (folder_tree.has_selection()) folder_tree.scroll_selected_into_view();
}

void MainWindow::open_location(const std::string& path) {
    bool finished = quietly([&] {
        std::string folder = path;
        std::string fileName;
        if (file_list.get_sensitive()) {
            if (file_exists(path)) fileName = file_name_part(path);
            folder = folder_part(path);
        }
        file_list.set_sensitive(true);
        folder_tree.set_path(folder);
        if (folder_tree.has_selection()) {
            folder_tree.expand_selected();
            folder_tree.scroll_selected_into_view();
        }
        if (fileName.empty()) return;
        // The list reads its folder in the background; the row is chosen once it is all there.
        file_list.when_loaded([this, shown = display_file_name(fileName)] {
            quietly([&] {
                const int rows = file_list.row_count();
                for (int row = 0; row < rows; ++row) {
                    if (same_text_ignoring_case(file_list.shown_name(row), shown)) {
                        file_list.select_row(row);
                    }
                }
            });
        });
    });
    if (!finished) file_list.set_sensitive(true);
}

void MainWindow::open_dropped_uris(const std::vector<std::string>& uris) {
    quietly([&] {
        if (uris.empty()) return;
        // Only the first item counts, and only when it is a file or folder of this machine: a
        // file URI naming another host must not show the local file of the same path.
        // (glibmm's filename_from_uri with a host frees the path twice: the C call is used.)
        GCharPtr host;
        GCharPtr path(g_filename_from_uri(uris.front().c_str(), out_ptr(host), nullptr));
        if (!path) return;
        if (host && g_strcmp0(host.get(), "localhost") != 0 && g_strcmp0(host.get(), g_get_host_name()) != 0) return;
        open_location(path.get());
    });
}

}  // namespace qm
