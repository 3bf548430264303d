#pragma once
// The save-as dialog: where to save the page and in which form.

#include "platform/PageSave.h"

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
std::optional<PageSaveChoice> AskWhereToSavePage(Gtk::Window* parent, const std::string& title);

}  // namespace qm
