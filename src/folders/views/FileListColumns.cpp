// The file list's columns: name with the type's icon, size, type and modification time, drawn
// from the rows that the list holds, so that its model holds nothing per row.
#include "folders/views/FileList.h"

#include "base/Errors.h"

#include <gio/gio.h>

namespace qm {
// The position is read from the iterator alone, so the model goes unused; an invalid iterator
// gives -1, which callers must test.
int FileList::row_of(GtkTreeModel*, GtkTreeIter* iter) { return FileListModel::row_of(iter); }

// The renderer is a template argument, so each one gets its own plain C function and the user data
// is free to carry the list. The column keeps the bare `this`, with no destroy notify, so the list
// must outlive these calls.
template <FileList::Render render>
void FileList::set_render(Gtk::TreeViewColumn& column, Gtk::CellRenderer& cell) {
    gtk_tree_view_column_set_cell_data_func(column.gobj(), cell.gobj(), render_cell<render>, this,
                                            nullptr);
}

// GTK calls this for each cell it measures or draws. A row from row_count() on has no entry behind
// it, so entry_at() is asked only after the range check.
template <FileList::Render render>
void FileList::render_cell(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model,
                           GtkTreeIter* iter, gpointer self) {
    auto* list = static_cast<FileList*>(self);
    guarded([&] {
        int row = row_of(model, iter);
        if (row >= 0 && row < list->row_count()) (list->*render)(cell, list->entry_at(row));
    });
}

// Columns appear in the order they are added here. The icon is packed before add_column() packs
// the name, which puts it on the left at its own width while the name takes the rest.
void FileList::build_columns() {
    name_column_.pack_start(icon_cell_, false);
    set_render<&FileList::render_icon>(name_column_, icon_cell_);
    add_column(name_column_, name_cell_, 220);
    set_render<&FileList::render_name>(name_column_, name_cell_);
    add_column(size_column_, size_cell_, 90);
    set_render<&FileList::render_size>(size_column_, size_cell_);
    add_column(type_column_, type_cell_, 150);
    set_render<&FileList::render_type>(type_column_, type_cell_);
    add_column(modified_column_, modified_cell_, 130);
    set_render<&FileList::render_modified>(modified_column_, modified_cell_);
    size_cell_.property_xalign() = 1.0;
    size_column_.set_alignment(1.0);

    // Every row is as high as the first: the view never measures 100,000 rows.
    view_.set_fixed_height_mode(true);
    view_.set_headers_clickable(false);
    view_.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
    // Typing to search needs a valid search column, but column 0 holds only the row's position;
    // search_equal() ignores it and compares names.
    gtk_tree_view_set_search_column(view_.gobj(), 0);
    gtk_tree_view_set_search_equal_func(view_.gobj(), search_equal, this, nullptr);
}

void FileList::add_column(Gtk::TreeViewColumn& column, Gtk::CellRenderer& cell, int width) {
    column.pack_start(cell, true);
    // Fixed height mode accepts only columns of fixed sizing, so this must be set before the
    // column joins the view.
    column.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    column.set_fixed_width(width);
    column.set_resizable(true);
    column.set_clickable(false);
    view_.append_column(column);
}

// As GTK expects, the result is false for a match. A row without an entry counts as different.
gboolean FileList::search_equal(GtkTreeModel* model, gint, const gchar* key, GtkTreeIter* iter,
                                gpointer self) {
    auto* list = static_cast<FileList*>(self);
    bool differs = true;
    guarded([&] {
        int row = row_of(model, iter);
        if (row < 0 || row >= list->row_count()) return;
        // The typed text begins the name, letter case aside.
        Glib::ustring typed = Glib::ustring(key).casefold();
        // Both sides are folded before the length is taken, because folding can lengthen text: "ß"
        // becomes "ss". Typing "Re" gives "re", which equals the first two characters of
        // "readme.txt", so README.txt matches.
        Glib::ustring name = Glib::ustring(list->shown_name(row)).casefold();
        differs = name.compare(0, typed.size(), typed) != 0;
    });
    return differs;
}

// Entries carry an index into the folder's list of type names, so a type is looked up once however
// many rows share it. The returned reference lasts only until the cache next grows; use it at
// once.
const FileList::ContentType& FileList::content_type(int index) {
    static const ContentType unknown{"", shared_themed_icon("text-x-generic")};
    const std::vector<std::string>& names = folder_.rows().content_types();
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return unknown;
    // Types that come with items the watch reported are looked up once shown.
    if (content_types_.size() < names.size()) content_types_.resize(names.size());
    std::optional<ContentType>& type = content_types_[static_cast<std::size_t>(index)];
    if (!type) {
        const std::string& name = names[static_cast<std::size_t>(index)];
        GCharPtr description(g_content_type_get_description(name.c_str()));
        // Without a description the type's own name is shown. The icon arrives as a new reference,
        // which wrap() takes over.
        type = ContentType{description ? description.get() : name,
                           Glib::wrap(g_content_type_get_icon(name.c_str()))};
    }
    return *type;
}

void FileList::render_icon(GtkCellRenderer* cell, const FolderEntry& entry) {
    g_object_set(cell, "gicon", content_type(entry.content_type).icon->gobj(), nullptr);
}

void FileList::render_name(GtkCellRenderer* cell, const FolderEntry& entry) {
    g_object_set(cell, "text", entry.shown_name.c_str(), nullptr);
}

void FileList::render_size(GtkCellRenderer* cell, const FolderEntry& entry) {
    // The temporary string lives until the call ends, and the renderer keeps its own copy.
    g_object_set(cell, "text", format_file_size(entry.size).c_str(), nullptr);
}

void FileList::render_type(GtkCellRenderer* cell, const FolderEntry& entry) {
    g_object_set(cell, "text", content_type(entry.content_type).description.c_str(), nullptr);
}

void FileList::render_modified(GtkCellRenderer* cell, const FolderEntry& entry) {
    g_object_set(cell, "text", format_modified_time(entry.modified).c_str(), nullptr);
}

}  // namespace qm
