/*
 * Carries out the commands on a folder item and builds the context menu that starts them. ItemMenu
 * keeps the path from the latest popup() or popup_at() in path_, and its entries read it when
 * activated, so one menu serves item after item. The entries hand that path to the free functions
 * here, except renaming, which calls the function given along with the path. Failures come out in
 * two ways: rename_item throws, while the two open functions pass a message to an optional
 * callback.
 */
#include "folders/views/ItemActions.h"

#include "base/ErrorText.h"
#include "base/Errors.h"
#include "base/GHandles.h"
#include "base/Text.h"
#include "widgets/Modal.h"

#include <map>

namespace qm {

// The reference is to the map's own element. std::map does not move its elements when others are
// added, and none is erased here, so the reference stays good after later calls.
const Glib::RefPtr<Gio::Icon>& shared_themed_icon(const std::string& name) {
    static std::map<std::string, Glib::RefPtr<Gio::Icon>> icons;
    // A new name first gets an empty pointer here, which is what makes the next line create the
    // icon.
    Glib::RefPtr<Gio::Icon>& icon = icons[name];
    if (!icon) icon = Gio::ThemedIcon::create(name);
    return icon;
}

namespace {

std::string open_failure_text(const std::string& path, const Glib::Error& error) {
    const std::string name = "「" + display_file_name(Glib::path_get_basename(path)) + "」";
    if (error.domain() == G_IO_ERROR && error.code() == G_IO_ERROR_NOT_SUPPORTED)
        return name + "を開くプログラムが登録されていません";
    return name + "を開けません: " + error_line(error.domain(), error.code(), error.what());
}

}  // namespace

std::string rename_item(const std::string& path, const std::string& newName) {
    const std::string failed = "「" + display_file_name(Glib::path_get_basename(path)) +
                               "」の名前を「" + newName + "」に変更できませんでした。\n";
    // GIO calls this an invalid argument, which words nothing a person could act on.
    if (newName.find('/') != std::string::npos)
        throw RenameRefusedError(failed + "名前に「/」は使えません");
    try {
        // GIO gives back the file under its new name. Callers should go on with this path rather
        // than build one from the typed text, whose bytes may differ from those on disk.
        return Gio::File::create_for_path(path)->set_display_name(newName)->get_path();
    } catch (const Glib::Error& error) {
        throw RenameRefusedError(failed + error_lines(error.domain(), error.code(), error.what()));
    }
}

void open_with_default_program(const std::string& path,
                               std::function<void(const std::string& message)> failed) {
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) return;
    // The launch finishes from the main loop after this function has returned, so the lambda holds
    // its own copies of the path and the callback.
    Gio::AppInfo::launch_default_for_uri_async(
        uri.get(), [path, failed](Glib::RefPtr<Gio::AsyncResult>& result) {
            quietly([&] {
                try {
                    Gio::AppInfo::launch_default_for_uri_finish(result);
                } catch (const Glib::Error& error) {
                    if (failed) failed(open_failure_text(path, error));
                }
            });
        });
}

void copy_path_to_clipboard(const std::string& path) {
    Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)->set_text(display_file_name(path));
}

std::string uri_list(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths) {
        GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
        if (uri) list += std::string(uri.get()) + "\r\n";
    }
    return list;
}

void copy_items_to_clipboard(const std::vector<std::string>& paths) {
    std::string copied = "copy", text;
    for (const std::string& path : paths) {
        GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
        if (!uri) continue;
        // The line feed goes before each address, so two items give three lines, "copy" and the
        // two addresses, with no line end after the last.
        copied += "\n" + std::string(uri.get());
        text += (text.empty() ? "" : "\n") + display_file_name(path);
    }
    const std::string uris = uri_list(paths);
    // With no usable address the clipboard keeps what it held.
    if (uris.empty()) return;
    // The copied-files list is what GNOME's, Xfce's and other file managers paste from.
    std::vector<Gtk::TargetEntry> targets;
    for (const char* target : {"x-special/gnome-copied-files", "text/uri-list", "UTF8_STRING",
                               "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"})
        targets.emplace_back(target);
    // Programs ask for the data when they paste, after this function has returned, so the lambda
    // owns copies of all three strings and picks one by the target asked for.
    Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)
        ->set(
            targets,
            [copied, uris, text](Gtk::SelectionData& data, guint) {
                const std::string target = data.get_target();
                if (target == "x-special/gnome-copied-files")
                    data.set(target, 8, reinterpret_cast<const guint8*>(copied.data()),
                             static_cast<int>(copied.size()));
                else if (target == "text/uri-list")
                    data.set(target, 8, reinterpret_cast<const guint8*>(uris.data()),
                             static_cast<int>(uris.size()));
                else
                    data.set_text(text);
            },
            [] {});
}

void open_with_other_program(Gtk::Widget& owner, const std::string& path,
                             std::function<void(const std::string& message)> failed) {
    auto file = Gio::File::create_for_path(path);
    // For a widget outside any window, get_toplevel() gives the topmost widget instead, and the
    // cast then gives null.
    auto* parent = dynamic_cast<Gtk::Window*>(owner.get_toplevel());
    Gtk::AppChooserDialog dialog(file);
    if (parent) dialog.set_transient_for(*parent);
    // The dialog is waited for, so a failure to start is told before this function returns, unlike
    // in open_with_default_program. Cancelling is no failure and tells nothing.
    if (run_modal(dialog, parent) != Gtk::RESPONSE_OK) return;
    Glib::RefPtr<Gio::AppInfo> app = dialog.get_app_info();
    if (!app) return;
    try {
        app->launch(file, owner.get_display()->get_app_launch_context());
    } catch (const Glib::Error& error) {
        if (failed) failed(open_failure_text(path, error));
    }
}

ItemMenu::ItemMenu(Gtk::Widget& owner) : owner_(owner) {
    menu_.append(open_);
    menu_.append(open_with_);
    menu_.append(rename_);
    menu_.append(copy_);
    menu_.append(copy_path_);
    menu_.show_all();
    menu_.attach_to_widget(owner);
    open_.signal_activate().connect([this] { guarded([&] { open_with_default_program(path_); }); });
    rename_.signal_activate().connect([this] {
        guarded([&] {
            // Calling an empty std::function would throw, so without a rename function the entry
            // does nothing.
            if (start_rename_) start_rename_();
        });
    });
    open_with_.signal_activate().connect(
        [this] { guarded([&] { open_with_other_program(owner_, path_); }); });
    copy_.signal_activate().connect([this] { guarded([&] { copy_items_to_clipboard({path_}); }); });
    copy_path_.signal_activate().connect(
        [this] { guarded([&] { copy_path_to_clipboard(path_); }); });
}

void ItemMenu::popup(const GdkEvent* event, const std::string& path, std::function<void()> rename) {
    // Both members are set before the menu shows, because its handlers read them.
    path_ = path;
    start_rename_ = std::move(rename);
    menu_.popup_at_pointer(event);
}

}  // namespace qm

namespace qm {

void ItemMenu::popup_at(Gtk::Widget& widget, const Gdk::Rectangle& area, const std::string& path,
                        std::function<void()> rename) {
    path_ = path;
    start_rename_ = std::move(rename);
    // The menu's top left corner is put at the area's bottom left. The area is in the coordinates
    // of the widget's window, so the widget must be realized by now.
    menu_.popup_at_rect(widget.get_window(), area, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST,
                        nullptr);
}

}  // namespace qm
