#pragma once
// The page's properties: title, address, type, size and, for a local file, its dates.

#include "browser/PageProperties.h"

#include <gtkmm/dialog.h>
#include <gtkmm/grid.h>

namespace qm {

class PagePropertiesDialog : public Gtk::Dialog {
public:
    PagePropertiesDialog(Gtk::Window* parent, const PageProperties& properties);

private:
    void add_row(const char* caption, const std::string& value);

    Gtk::Grid grid_;
    int rows_ = 0;
};

// The properties of a local file at `path`: its dates, and with `type_and_size` also its type
// and size, for a page the program made of it (whose own are not the file's).
void read_file_dates(const std::string& path, PageProperties& properties,
                     bool type_and_size = false);

}  // namespace qm
