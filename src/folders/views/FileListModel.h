#pragma once
// The file list's model: rows that hold nothing but their position. The list draws each row
// from its own entries by that position, so the view asks nothing per row of a store, and a
// folder's rows can be given to the view all at once, without a signal per row.

#include "base/GHandles.h"

#include <gtk/gtk.h>

namespace qm {

class FileListModel {
public:
    FileListModel();

    GtkTreeModel* gobj() const;
    int size() const;

    // Sets the number of rows without telling anyone: only while no view shows the model.
    void resize_unshown(int rows);
    // For a view about to drop the model, with no row chosen: the view would walk every row
    // to release references this model never holds (60 ms for a million rows); the walk then
    // ends at the first row. The model is done with afterwards.
    void let_go();
    // These tell the views: one row added at `row`, removed, redrawn, moved.
    void insert(int row);
    void remove(int row);
    void changed(int row);
    void move(int from, int to);

    // The position that an iterator of this model stands for.
    static int row_of(const GtkTreeIter* iter);

private:
    GObjectRef<GObject> model_;
};

}  // namespace qm
