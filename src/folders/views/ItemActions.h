#pragma once
// What the folder views do with one of their items: rename it, open it with its program or
// another, copy it or its path, and the context menu that offers these.

#include "base/Errors.h"

#include <gtkmm.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm {

// A rename that the system refused; the message names the item and the reason.
struct RenameRefusedError : RefusedError {
    using RefusedError::RefusedError;
};

// Renames the item at `path` to `newName` (UTF-8, as typed) and gives its new path.
std::string rename_item(const std::string& path, const std::string& newName);

// Opens the item with the program associated with its type, without waiting and without a
// shell. A failure, such as no program for the type, is told to `failed` when given.
void open_with_default_program(const std::string& path,
                               std::function<void(const std::string& message)> failed = {});

// Puts the path on the clipboard as text.
void copy_path_to_clipboard(const std::string& path);

// The items' addresses, one a line as text/uri-list has them.
std::string uri_list(const std::vector<std::string>& paths);
// Puts the items on the clipboard as file managers do, to be pasted there as copies: a list of
// copied files and their addresses, with their paths as text for a program that takes text.
void copy_items_to_clipboard(const std::vector<std::string>& paths);

// Offers the programs that open the item's type (GTK's application chooser, over `owner`) and
// opens the item with the one chosen, through GIO and without a shell. A failure to start it
// is told to `failed` when given.
void open_with_other_program(Gtk::Widget& owner, const std::string& path,
                             std::function<void(const std::string& message)> failed = {});

// One icon object per theme icon name, shared by every row that shows it.
const Glib::RefPtr<Gio::Icon>& shared_themed_icon(const std::string& name);

// "開く", "別のプログラムで開く…", "名前の変更", "コピー", "パスをコピー" for one item.
class ItemMenu {
public:
    explicit ItemMenu(Gtk::Widget& owner);
    // Shows the menu for the item at `path`; `rename` starts editing its name in place.
    void popup(const GdkEvent* event, const std::string& path, std::function<void()> rename);
    // The same, from the keyboard: the menu opens under `area` of `widget`.
    void popup_at(Gtk::Widget& widget, const Gdk::Rectangle& area, const std::string& path,
                  std::function<void()> rename);
    Gtk::Menu& menu() { return menu_; }

private:
    Gtk::Menu menu_;
    Gtk::Widget& owner_;
    Gtk::MenuItem open_{"開く"};
    Gtk::MenuItem open_with_{"別のプログラムで開く…"};
    Gtk::MenuItem rename_{"名前の変更"};
    Gtk::MenuItem copy_{"コピー"};
    Gtk::MenuItem copy_path_{"パスをコピー"};
    std::string path_;
    std::function<void()> start_rename_;
};

}  // namespace qm
