#include "folders/PathRules.h"
#include "mainwindow/Main.h"
#include "platform/FileSystem.h"
#include "platform/FolderEntries.h"
#include "platform/GHandles.h"
#include "platform/TextCompare.h"

namespace qm {

void TMainForm::ConnectFolderPanes() {
    ShellTreeView.SetListView(&ShellListView);
    ShellListView.signal_change().connect(sigc::mem_fun(*this, &TMainForm::ShellListViewChange));
    ShellListView.signal_dbl_click().connect(
        sigc::mem_fun(*this, &TMainForm::ShellListViewDblClick));

    drag_dest_set({Gtk::TargetEntry("text/uri-list")}, Gtk::DEST_DEFAULT_ALL,
                  Gdk::ACTION_COPY | Gdk::ACTION_LINK | Gdk::ACTION_MOVE);
    signal_drag_data_received().connect(
        [this](const Glib::RefPtr<Gdk::DragContext>& context, int, int,
               const Gtk::SelectionData& data, guint, guint time) {
            std::vector<std::string> uris;
            for (const Glib::ustring& uri : data.get_uris()) uris.push_back(uri);
            WMDropFiles(uris);
            context->drag_finish(true, false, time);
        });
}

void TMainForm::ShowFolderInTree(const std::string& folder) {
    ShellTreeView.SetPath(folder);
    if (ShellTreeView.HasSelection()) ShellTreeView.ScrollSelectedIntoView();
}

void TMainForm::OpenLocation(const std::string& path) {
    bool finished = Quietly([&] {
        std::string folder = path;
        std::string fileName;
        if (ShellListView.get_sensitive()) {
            if (FileExists(path)) fileName = FileNamePart(path);
            folder = FolderPart(path);
        }
        ShellListView.set_sensitive(true);
        ShellTreeView.SetPath(folder);
        if (ShellTreeView.HasSelection()) {
            ShellTreeView.ExpandSelected();
            ShellTreeView.ScrollSelectedIntoView();
        }
        if (fileName.empty()) return;
        // The list reads its folder in the background; the row is chosen once it is all there.
        ShellListView.WhenLoaded([this, shown = ShownFileName(fileName)] {
            Quietly([&] {
                const int rows = ShellListView.RowCount();
                for (int row = 0; row < rows; ++row) {
                    if (SameTextIgnoringCase(ShellListView.ShownName(row), shown)) {
                        ShellListView.SelectRow(row);
                    }
                }
            });
        });
    });
    if (!finished) ShellListView.set_sensitive(true);
}

void TMainForm::WMDropFiles(const std::vector<std::string>& uris) {
    Quietly([&] {
        if (uris.empty()) return;
        // Only the first item counts, and only when it is a file or folder of this machine: a
        // file URI naming another host must not show the local file of the same path.
        // (glibmm's filename_from_uri with a host frees the path twice: the C call is used.)
        char* host = nullptr;
        TGString path(g_filename_from_uri(uris.front().c_str(), &host, nullptr));
        TGString hostOwner(host);
        if (!path) return;
        if (host && g_strcmp0(host, "localhost") != 0 && g_strcmp0(host, g_get_host_name()) != 0) return;
        OpenLocation(path.get());
    });
}

}  // namespace qm
