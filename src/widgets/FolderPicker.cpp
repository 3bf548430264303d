/*
 * Wraps GTK's native folder chooser in one blocking call that yields a local path or nothing.
 */
#include "widgets/FolderPicker.h"

#include <glibmm/fileutils.h>
#include <gtkmm/dialog.h>
#include <gtkmm/filechoosernative.h>

namespace qm {

std::optional<std::string> pick_folder(Gtk::Window& owner, const Glib::ustring& title,
                                       const std::string& start) {
    auto chooser =
        Gtk::FileChooserNative::create(title, owner, Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
    chooser->set_local_only(true);
    chooser->set_modal(true);
    // A remembered folder may be gone by now; the chooser then opens at its own default.
    if (!start.empty() && Glib::file_test(start, Glib::FILE_TEST_IS_DIR))
        chooser->set_current_folder(start);
    if (chooser->run() != Gtk::RESPONSE_ACCEPT) return std::nullopt;
    std::string path = chooser->get_filename();
    // An accepted choice without a local file name comes back empty and counts as no choice.
    if (path.empty()) return std::nullopt;
    return path;
}

}  // namespace qm
