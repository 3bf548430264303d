#pragma once
// The save-as dialog: where to save the page and in which form.

#include "browser/engine/PageSave.h"

#include <optional>
#include <string>

namespace Gtk {
class Window;
}

namespace qm {

struct PageSaveChoice {
    std::string path;
    PageSaveMode mode;
};

// Asks modally, offering a name made from the page's title; empty when cancelled.
std::optional<PageSaveChoice> ask_where_to_save_page(Gtk::Window* parent, const std::string& title);

}  // namespace qm
