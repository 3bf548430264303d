// The file list's columns: name with the type's icon, size, type and modification time, drawn
// from the rows that the list holds, so that its store needs only one number per row.
#include "platform/ShellListView.h"

#include "platform/Errors.h"

#include <gio/gio.h>

namespace qm {
namespace {

// Column 0 of the store holds the row's number. The -1 it starts from fails the callers' range
// checks should nothing be written over it.
int RowAt(GtkTreeModel* model, GtkTreeIter* iter) {
    int row = -1;
    gtk_tree_model_get(model, iter, 0, &row, -1);
    return row;
}

}  // namespace

// The render method is a template argument, so each one gets a plain C callback of its own and
// "this" travels as the user data. The null at the end means that GTK has nothing to free when the
// column goes.
template <TShellListView::TRender render>
void TShellListView::SetRender(Gtk::TreeViewColumn& column, Gtk::CellRenderer& cell) {
    gtk_tree_view_column_set_cell_data_func(column.gobj(), cell.gobj(), RenderCell<render>, this, nullptr);
}

template <TShellListView::TRender render>
void TShellListView::RenderCell(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                                gpointer self) {
    auto* list = static_cast<TShellListView*>(self);
    // GTK's C code makes this call, and a C++ exception must not unwind through C frames, so the
    // work is done inside Guarded.
    Guarded([&] {
        int row = RowAt(model, iter);
        if (row >= 0 && row < list->RowCount()) (list->*render)(cell, list->Row(row));
    });
}

// The icon is packed before AddColumn packs the name, which puts it on the left. All four columns
// are added, and so have fixed sizing, before fixed height mode is switched on: GTK demands that
// sizing of every column in this mode.
void TShellListView::BuildColumns() {
    nameColumn_.pack_start(iconCell_, false);
    SetRender<&TShellListView::RenderIcon>(nameColumn_, iconCell_);
    AddColumn(nameColumn_, nameCell_, 220);
    SetRender<&TShellListView::RenderName>(nameColumn_, nameCell_);
    AddColumn(sizeColumn_, sizeCell_, 90);
    SetRender<&TShellListView::RenderSize>(sizeColumn_, sizeCell_);
    AddColumn(typeColumn_, typeCell_, 150);
    SetRender<&TShellListView::RenderType>(typeColumn_, typeCell_);
    AddColumn(modifiedColumn_, modifiedCell_, 130);
    SetRender<&TShellListView::RenderModified>(modifiedColumn_, modifiedCell_);
    sizeCell_.property_xalign() = 1.0;
    sizeColumn_.set_alignment(1.0);

    // Every row is as high as the first: the view never measures 100,000 rows.
    view_.set_fixed_height_mode(true);
    view_.set_headers_clickable(false);
    view_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
    // Typing to find a row needs a search column, but SearchEqual does the comparing. Column 0 has
    // just the row number, which is no text to search.
    gtk_tree_view_set_search_column(view_.gobj(), 0);
    gtk_tree_view_set_search_equal_func(view_.gobj(), SearchEqual, this, nullptr);
}

// The cell is packed to expand, so it takes the width that is left, in the name column what the
// icon leaves over.
void TShellListView::AddColumn(Gtk::TreeViewColumn& column, Gtk::CellRenderer& cell, int width) {
    column.pack_start(cell, true);
    column.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    column.set_fixed_width(width);
    column.set_resizable(true);
    column.set_clickable(false);
    view_.append_column(column);
}

// GTK expects false for a match. The result starts as true, so a row number out of range counts as
// no match. For "Re" typed and a file "README", both are folded, the first two characters are
// equal and the result is false. Sizes here count characters, not bytes.
gboolean TShellListView::SearchEqual(GtkTreeModel* model, gint, const gchar* key, GtkTreeIter* iter, gpointer self) {
    auto* list = static_cast<TShellListView*>(self);
    bool differs = true;
    Guarded([&] {
        int row = RowAt(model, iter);
        if (row < 0 || row >= list->RowCount()) return;
        // The typed text begins the name, letter case aside.
        Glib::ustring typed = Glib::ustring(key).casefold();
        Glib::ustring name = Glib::ustring(list->ShownName(row)).casefold();
        differs = name.compare(0, typed.size(), typed) != 0;
    });
    return differs;
}

// Looks a type up when a row first needs it and keeps the answer for all later rows of that type.
// An index outside the table, negative ones included, gets the shared entry for unknown types.
// contentTypes_ and contentTypeNames_ go by the same index and must stay equally long.
const TShellListView::TContentType& TShellListView::ContentType(int index) {
    static const TContentType unknown{"", SharedThemedIcon("text-x-generic")};
    if (index < 0 || static_cast<std::size_t>(index) >= contentTypes_.size()) return unknown;
    std::optional<TContentType>& type = contentTypes_[static_cast<std::size_t>(index)];
    if (!type) {
        const std::string& name = contentTypeNames_[static_cast<std::size_t>(index)];
        TGString description(g_content_type_get_description(name.c_str()));
        // Glib::wrap takes over the reference that g_content_type_get_icon returns, so no unref is
        // due here.
        type = TContentType{description ? description.get() : name, Glib::wrap(g_content_type_get_icon(name.c_str()))};
    }
    return *type;
}

void TShellListView::RenderIcon(GtkCellRenderer* cell, const TFolderEntry& entry) {
    g_object_set(cell, "gicon", ContentType(entry.contentType).icon->gobj(), nullptr);
}

void TShellListView::RenderName(GtkCellRenderer* cell, const TFolderEntry& entry) {
    g_object_set(cell, "text", entry.shownName.c_str(), nullptr);
}

void TShellListView::RenderSize(GtkCellRenderer* cell, const TFolderEntry& entry) {
    // The temporary string lives until the end of the statement, and the cell copies the text
    // within it.
    g_object_set(cell, "text", FormatFileSize(entry.size).c_str(), nullptr);
}

void TShellListView::RenderType(GtkCellRenderer* cell, const TFolderEntry& entry) {
    g_object_set(cell, "text", ContentType(entry.contentType).description.c_str(), nullptr);
}

void TShellListView::RenderModified(GtkCellRenderer* cell, const TFolderEntry& entry) {
    g_object_set(cell, "text", FormatModifiedTime(entry.modified).c_str(), nullptr);
}

}  // namespace qm
