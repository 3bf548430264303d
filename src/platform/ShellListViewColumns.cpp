// The file list's columns: name with the type's icon, size, type and modification time, drawn
// from the rows that the list holds, so that its store needs only one number per row.
#include "platform/ShellListView.h"

#include <gio/gio.h>

namespace qm {

void TShellListView::BuildColumns() {
    nameColumn_.pack_start(iconCell_, false);
    nameColumn_.set_cell_data_func(iconCell_, sigc::mem_fun(*this, &TShellListView::RenderIcon));
    AddColumn(nameColumn_, nameCell_, 220, &TShellListView::RenderName);
    AddColumn(sizeColumn_, sizeCell_, 90, &TShellListView::RenderSize);
    AddColumn(typeColumn_, typeCell_, 150, &TShellListView::RenderType);
    AddColumn(modifiedColumn_, modifiedCell_, 130, &TShellListView::RenderModified);
    sizeCell_.property_xalign() = 1.0;
    sizeColumn_.set_alignment(1.0);

    // Every row is as high as the first: the view never measures 100,000 rows.
    view_.set_fixed_height_mode(true);
    view_.set_headers_clickable(false);
    view_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
    view_.set_search_column(columns_.row);
    view_.set_search_equal_func([this](const Glib::RefPtr<Gtk::TreeModel>&, int, const Glib::ustring& key,
                                       const Gtk::TreeIter& iter) {
        int row = RowOf(iter);
        if (row < 0 || row >= RowCount()) return true;
        // False means a match: the typed text begins the name, letter case aside.
        return Glib::ustring(rows_[static_cast<std::size_t>(row)].shownName).casefold().compare(
                   0, key.casefold().size(), key.casefold()) != 0;
    });
}

Gtk::TreeViewColumn& TShellListView::AddColumn(Gtk::TreeViewColumn& column, Gtk::CellRenderer& cell, int width,
                                               void (TShellListView::*render)(Gtk::CellRenderer*,
                                                                              const Gtk::TreeIter&)) {
    column.pack_start(cell, true);
    column.set_cell_data_func(cell, sigc::mem_fun(*this, render));
    column.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    column.set_fixed_width(width);
    column.set_resizable(true);
    column.set_clickable(false);
    view_.append_column(column);
    return column;
}

const TShellListView::TContentType& TShellListView::ContentType(int index) {
    static const TContentType unknown{"", SharedThemedIcon("text-x-generic")};
    if (index < 0 || static_cast<std::size_t>(index) >= contentTypes_.size()) return unknown;
    std::optional<TContentType>& type = contentTypes_[static_cast<std::size_t>(index)];
    if (!type) {
        const std::string& name = contentTypeNames_[static_cast<std::size_t>(index)];
        TGString description(g_content_type_get_description(name.c_str()));
        type = TContentType{description ? description.get() : name,
                            Glib::wrap(g_content_type_get_icon(name.c_str()))};
    }
    return *type;
}

void TShellListView::RenderIcon(Gtk::CellRenderer* cell, const Gtk::TreeIter& iter) {
    int row = RowOf(iter);
    if (row >= RowCount()) return;
    static_cast<Gtk::CellRendererPixbuf*>(cell)->property_gicon() =
        ContentType(rows_[static_cast<std::size_t>(row)].contentType).icon;
}

void TShellListView::RenderName(Gtk::CellRenderer* cell, const Gtk::TreeIter& iter) {
    int row = RowOf(iter);
    if (row >= RowCount()) return;
    static_cast<Gtk::CellRendererText*>(cell)->property_text() = rows_[static_cast<std::size_t>(row)].shownName;
}

void TShellListView::RenderSize(Gtk::CellRenderer* cell, const Gtk::TreeIter& iter) {
    int row = RowOf(iter);
    if (row >= RowCount()) return;
    static_cast<Gtk::CellRendererText*>(cell)->property_text() =
        FormatFileSize(rows_[static_cast<std::size_t>(row)].size);
}

void TShellListView::RenderType(Gtk::CellRenderer* cell, const Gtk::TreeIter& iter) {
    int row = RowOf(iter);
    if (row >= RowCount()) return;
    static_cast<Gtk::CellRendererText*>(cell)->property_text() =
        ContentType(rows_[static_cast<std::size_t>(row)].contentType).description;
}

void TShellListView::RenderModified(Gtk::CellRenderer* cell, const Gtk::TreeIter& iter) {
    int row = RowOf(iter);
    if (row >= RowCount()) return;
    static_cast<Gtk::CellRendererText*>(cell)->property_text() =
        FormatModifiedTime(rows_[static_cast<std::size_t>(row)].modified);
}

}  // namespace qm
