#pragma once
// The save-as dialog: where to save the shown document and in which form.

#include "browser/SavedPageName.h"
#include "browser/engine/windows/PageSave.h"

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

// Asks modally with what `offer` gives: a page as a web archive or its HTML, anything else as a
// copy, under a filter named `typeName`. Empty when cancelled.
std::optional<PageSaveChoice> ask_where_to_save_page(Gtk::Window* parent, const SaveOffer& offer,
                                                     const std::string& typeName);

}  // namespace qm
