#include "folders/views/FileListView.h"

#include "base/Errors.h"

#include <gtk/gtk-a11y.h>

#include <utility>

namespace qm {
namespace {

bool stands_for(const Glib::RefPtr<Atk::Object>& object, GtkWidget* widget) {
    return object && gtk_accessible_get_widget(GTK_ACCESSIBLE(object->gobj())) == widget;
}

}  // namespace

FileListView::FileListView() : Glib::ObjectBase("QmFileListView") {
    g_signal_connect(gobj(), "destroy", G_CALLBACK(on_destroy), this);
    cursor_changed_ = signal_cursor_changed().connect([this] { tell_later(false); });
    selection_changed_ = get_selection()->signal_changed().connect([this] { tell_later(true); });
}

FileListView::~FileListView() {
    // The view is destroyed after this, and moves its cursor as it goes.
    g_signal_handlers_disconnect_by_data(gobj(), this);
    cursor_changed_.disconnect();
    selection_changed_.disconnect();
    let_go_of_accessible();
}

void FileListView::on_destroy(GtkWidget*, gpointer self) {
    // The view lets go of its rows next: the cells made of them go first.
    guarded([&] { static_cast<FileListView*>(self)->let_go_of_accessible(); });
}

void FileListView::let_go_of_accessible() {
    gone_ = true;
    telling_.disconnect();
    hear_rows_going(nullptr);
    if (in_use()) forget_cells();
    focused_.reset();
    selected_.reset();
    if (accessible_) gtk_accessible_set_widget(GTK_ACCESSIBLE(accessible_->gobj()), nullptr);
    accessible_.reset();
}

void FileListView::show_model(GtkTreeModel* model) {
    // The view lets go of the previous model's rows before it says so.
    if (in_use()) forget_cells();
    hear_rows_going(model);
    gtk_tree_view_set_model(gobj(), model);
}

void FileListView::hear_rows_going(GtkTreeModel* model) {
    if (model_ && row_deleted_) g_signal_handler_disconnect(model_, row_deleted_);
    model_ = model;
    // Connected before the view connects its own, so that it runs first.
    row_deleted_ =
        model ? g_signal_connect(model, "row-deleted", G_CALLBACK(on_row_deleted), this) : 0;
}

Glib::RefPtr<Atk::Object> FileListView::get_accessible_vfunc() {
    if (gone_) return Gtk::TreeView::get_accessible_vfunc();
    if (!accessible_) {
        auto* object =
            ATK_OBJECT(g_object_new(GTK_TYPE_TREE_VIEW_ACCESSIBLE, "widget", gobj(), nullptr));
        atk_object_initialize(object, gobj());
        accessible_ = Glib::wrap(object);
    }
    return accessible_;
}

bool FileListView::in_use() { return stands_for(accessible_, GTK_WIDGET(gobj())); }

void FileListView::on_row_deleted(GtkTreeModel*, GtkTreePath*, gpointer self) {
    auto* view = static_cast<FileListView*>(self);
    guarded([&] {
        if (view->in_use()) view->forget_cells();
    });
}

void FileListView::forget_cells() {
    // GTK's accessible drops its cells when told that the model changed, and nothing less.
    static GParamSpec* const model =
        g_object_class_find_property(G_OBJECT_GET_CLASS(gobj()), "model");
    GTK_WIDGET_ACCESSIBLE_GET_CLASS(accessible_->gobj())->notify_gtk(G_OBJECT(gobj()), model);
    focused_.reset();
    selected_.reset();
    rows_with_cells_.clear();
}

Glib::RefPtr<Atk::Object> FileListView::focus_cell(int row) {
    if (rows_with_cells_.insert(row).second && rows_with_cells_.size() > kRowsWithCells) {
        forget_cells();
        rows_with_cells_.insert(row);
    }
    GtkTreeViewColumn* focus = nullptr;
    gtk_tree_view_get_cursor(gobj(), nullptr, &focus);
    int column = 0;  // among the visible columns, the first when none has the focus
    if (focus) {
        for (int i = 0, shown = 0; GtkTreeViewColumn *c = gtk_tree_view_get_column(gobj(), i);
             ++i) {
            if (c == focus) column = shown;
            if (gtk_tree_view_column_get_visible(c)) ++shown;
        }
    }
    AtkObject* cell = atk_table_ref_at(ATK_TABLE(accessible_->gobj()), row, column);
    return cell ? Glib::wrap(cell) : Glib::RefPtr<Atk::Object>();
}

namespace {

int row_of(GtkTreePath* path) {
    return path && gtk_tree_path_get_depth(path) > 0 ? gtk_tree_path_get_indices(path)[0] : -1;
}

}  // namespace

// The cursor and the selection move while rows are added and removed, before the list's rows
// match the view's: the cells that tell of them are made once the change is whole.
void FileListView::tell_later(bool selection) {
    if (!in_use()) return;
    (selection ? selection_moved_ : cursor_moved_) = true;
    if (telling_.connected()) return;
    telling_ = Glib::signal_idle().connect(
        [this] {
            guarded([&] {
                if (std::exchange(cursor_moved_, false) && in_use()) tell_cursor();
                if (std::exchange(selection_moved_, false) && in_use()) tell_selection();
            });
            return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
}

void FileListView::tell_cursor() {
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_cursor(gobj(), &path, nullptr);
    const int row = row_of(path);
    if (path) gtk_tree_path_free(path);
    Glib::RefPtr<Atk::Object> cell = row >= 0 ? focus_cell(row) : Glib::RefPtr<Atk::Object>();
    if (focused_ == cell) return;
    if (stands_for(focused_, GTK_WIDGET(gobj())))
        atk_object_notify_state_change(focused_->gobj(), ATK_STATE_FOCUSED, FALSE);
    focused_ = cell;
    if (!cell) return;
    if (has_focus()) atk_object_notify_state_change(cell->gobj(), ATK_STATE_FOCUSED, TRUE);
    g_signal_emit_by_name(accessible_->gobj(), "active-descendant-changed", cell->gobj());
}

void FileListView::tell_selection() {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    Glib::RefPtr<Atk::Object> cell;
    if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(gobj()), &model, &iter)) {
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        cell = focus_cell(row_of(path));
        gtk_tree_path_free(path);
    }
    if (cell != selected_) {
        if (stands_for(selected_, GTK_WIDGET(gobj())))
            atk_object_notify_state_change(selected_->gobj(), ATK_STATE_SELECTED, FALSE);
        if (cell) atk_object_notify_state_change(cell->gobj(), ATK_STATE_SELECTED, TRUE);
        selected_ = cell;
    }
    g_signal_emit_by_name(accessible_->gobj(), "selection-changed");
}

}  // namespace qm
