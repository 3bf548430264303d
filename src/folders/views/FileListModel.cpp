/*
 * Gives a GTK view a flat list that stores nothing but a row count: an iterator is a position plus
 * a stamp, and whoever draws a row looks up its content by that position. The view asks through
 * the interface functions, nearly all of which go through set_iter() for their range check.
 * Changes come the other way, through FileListModel, which adjusts the count and then emits the
 * matching GTK signal. The caller must keep its own rows in step, since the signals make the view
 * ask again.
 */
#include "folders/views/FileListModel.h"

#include <algorithm>
#include <numeric>
#include <vector>

// A GtkTreeModel of positions only; its iterators carry the row's position, so every step the
// view takes (next row, path of a row, row of a path) is constant-time.
struct QmRowModel {
    GObject parent;
    int rows;
    int stamp;
    bool let_go;  // a view is dropping the model: its walk over the rows ends at the first
};

struct QmRowModelClass {
    GObjectClass parent;
};

namespace {

// Declared ahead because the type definition below names them.
void row_model_init_model(GtkTreeModelIface* iface);
void row_model_init_drag_source(GtkTreeDragSourceIface* iface);

}  // namespace

G_DEFINE_TYPE_WITH_CODE(QmRowModel, qm_row_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, row_model_init_model)
                            G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_DRAG_SOURCE,
                                                  row_model_init_drag_source))

static void qm_row_model_init(QmRowModel* self) {
    self->rows = 0;
    self->let_go = false;
    self->stamp = static_cast<int>(g_random_int() | 1u);  // 0 marks an iterator as invalid
}

static void qm_row_model_class_init(QmRowModelClass*) {}

namespace {

// An unchecked cast: pass only models created as QmRowModel.
QmRowModel* of(GtkTreeModel* model) { return reinterpret_cast<QmRowModel*>(model); }

// The one place that makes iterators. A position outside 0 to rows - 1 yields stamp 0 and false,
// which is also how a walk over the rows ends.
bool set_iter(GtkTreeModel* model, GtkTreeIter* iter, int row) {
    QmRowModel* self = of(model);
    if (row < 0 || row >= self->rows) {
        iter->stamp = 0;
        return false;
    }
    iter->stamp = self->stamp;
    iter->user_data = GINT_TO_POINTER(row);
    return true;
}

void row_model_init_model(GtkTreeModelIface* iface) {
    // Persistent iterators are not promised: an iterator holds a position, so after an insertion
    // above it, it would name another row.
    iface->get_flags = [](GtkTreeModel*) {
        return static_cast<GtkTreeModelFlags>(GTK_TREE_MODEL_LIST_ONLY);
    };
    iface->get_n_columns = [](GtkTreeModel*) { return 1; };
    iface->get_column_type = [](GtkTreeModel*, gint) { return G_TYPE_INT; };
    iface->get_iter = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) -> gboolean {
        int depth = 0;
        gint* indices = gtk_tree_path_get_indices_with_depth(path, &depth);
        return depth == 1 && set_iter(model, iter, indices[0]);
    };
    iface->get_path = [](GtkTreeModel*, GtkTreeIter* iter) {
        return gtk_tree_path_new_from_indices(GPOINTER_TO_INT(iter->user_data), -1);
    };
    // The value is the row's own position, whatever column is asked for.
    iface->get_value = [](GtkTreeModel*, GtkTreeIter* iter, gint, GValue* value) {
        g_value_init(value, G_TYPE_INT);
        g_value_set_int(value, GPOINTER_TO_INT(iter->user_data));
    };
    // Once let go, the next position is -1, which set_iter() refuses, so a walk stops after one
    // step however many rows there are.
    iface->iter_next = [](GtkTreeModel* model, GtkTreeIter* iter) -> gboolean {
        return set_iter(model, iter, of(model)->let_go ? -1 : GPOINTER_TO_INT(iter->user_data) + 1);
    };
    iface->iter_previous = [](GtkTreeModel* model, GtkTreeIter* iter) -> gboolean {
        return set_iter(model, iter, GPOINTER_TO_INT(iter->user_data) - 1);
    };
    // A null parent means the top level, the only level with rows.
    iface->iter_children = [](GtkTreeModel* model, GtkTreeIter* iter,
                              GtkTreeIter* parent) -> gboolean {
        return !parent && set_iter(model, iter, 0);
    };
    iface->iter_has_child = [](GtkTreeModel*, GtkTreeIter*) -> gboolean { return FALSE; };
    // A null iterator asks for the top level's count; a row itself has no children.
    iface->iter_n_children = [](GtkTreeModel* model, GtkTreeIter* iter) {
        return iter ? 0 : of(model)->rows;
    };
    iface->iter_nth_child = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent,
                               gint n) -> gboolean { return !parent && set_iter(model, iter, n); };
    iface->iter_parent = [](GtkTreeModel*, GtkTreeIter* iter, GtkTreeIter*) -> gboolean {
        iter->stamp = 0;
        return FALSE;
    };
}

// Every row can be dragged; what a drag carries is the list's to say (its rows' addresses), and
// a drag never removes a row.
void row_model_init_drag_source(GtkTreeDragSourceIface* iface) {
    iface->row_draggable = [](GtkTreeDragSource* model, GtkTreePath* path) -> gboolean {
        int depth = 0;
        gint* indices = gtk_tree_path_get_indices_with_depth(path, &depth);
        return depth == 1 && indices[0] >= 0 && indices[0] < of(GTK_TREE_MODEL(model))->rows;
    };
    iface->drag_data_get = [](GtkTreeDragSource*, GtkTreePath*, GtkSelectionData*) -> gboolean {
        return FALSE;
    };
    iface->drag_data_delete = [](GtkTreeDragSource*, GtkTreePath*) -> gboolean { return FALSE; };
}

// A row's path and iterator, for the signals that name it.
struct RowAt {
    // The count must already include the row, or set_iter() leaves the iterator invalid.
    RowAt(GtkTreeModel* model, int row) : path(gtk_tree_path_new_from_indices(row, -1)) {
        set_iter(model, &iter, row);
    }
    ~RowAt() { gtk_tree_path_free(path); }
    RowAt(const RowAt&) = delete;
    RowAt& operator=(const RowAt&) = delete;

    GtkTreePath* path;
    GtkTreeIter iter{};
};

}  // namespace

namespace qm {

FileListModel::FileListModel()
    : model_(GObjectRef<GObject>::adopt(G_OBJECT(g_object_new(qm_row_model_get_type(), nullptr)))) {
}

GtkTreeModel* FileListModel::gobj() const { return GTK_TREE_MODEL(model_.get()); }

int FileListModel::size() const { return of(gobj())->rows; }

// Emits no signal, so it is only for a model that no view is showing; a view would go on with the
// old count.
void FileListModel::resize_unshown(int rows) { of(gobj())->rows = rows; }

// Nothing sets the flag back: the model is not for showing again afterwards.
void FileListModel::let_go() { of(gobj())->let_go = true; }

// The count grows first so that the new row's iterator is valid: with 3 rows, insert(3) appends,
// and position 3 passes only once the count is 4.
void FileListModel::insert(int row) {
    ++of(gobj())->rows;
    RowAt at(gobj(), row);
    gtk_tree_model_row_inserted(gobj(), at.path, &at.iter);
}

// GTK expects this signal after the row has gone, so the count drops first and only a path is
// passed, no iterator.
void FileListModel::remove(int row) {
    if (row < 0 || row >= size()) return;
    --of(gobj())->rows;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_model_row_deleted(gobj(), path);
    gtk_tree_path_free(path);
}

void FileListModel::changed(int row) {
    if (row < 0 || row >= size()) return;
    RowAt at(gobj(), row);
    gtk_tree_model_row_changed(gobj(), at.path, &at.iter);
}

// The count stays the same and the model has nothing to reorder; only the view is told. The order
// covers all rows, so a move costs time in proportion to the list's size.
void FileListModel::move(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= size() || to >= size()) return;
    // new_order[new place] = old place: the rows between shift by one towards `from`.
    std::vector<gint> order(static_cast<std::size_t>(size()));
    std::iota(order.begin(), order.end(), 0);
    // With 5 rows, moving 1 to 3 turns 0 1 2 3 4 into 0 2 3 1 4, and moving 3 to 1 gives 0 3 1 2
    // 4. Rows outside the span keep their places.
    auto first = order.begin() + std::min(from, to), last = order.begin() + std::max(from, to) + 1;
    if (from < to)
        std::rotate(first, first + 1, last);
    else
        std::rotate(first, last - 1, last);
    GtkTreePath* top = gtk_tree_path_new();
    // The empty path and null iterator stand for the top level, whose children are reordered.
    gtk_tree_model_rows_reordered(gobj(), top, nullptr, order.data());
    gtk_tree_path_free(top);
}

// Gives -1 for a null or invalidated iterator. The stamp is tested only against 0, not against a
// particular model's.
int FileListModel::row_of(const GtkTreeIter* iter) {
    return iter && iter->stamp != 0 ? GPOINTER_TO_INT(iter->user_data) : -1;
}

}  // namespace qm
