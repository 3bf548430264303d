/*
 * Actions on a single file or folder: renaming it, opening it in its default program and copying
 * its path, along with the context menu that offers them. The menu is built once and reused; each
 * Popup stores the path and rename callback that its entries use when activated.
 */
#include "platform/ShellItemActions.h"

#include "platform/Errors.h"
#include "platform/GHandles.h"

#include <map>

namespace qm {

// For display only: bytes that are not valid text are replaced, so the result may not lead back to
// the file.
Glib::ustring ShownPath(const std::string& path) {
    TGString shown(g_filename_display_name(path.c_str()));
    return shown.get();
}

const Glib::RefPtr<Gio::Icon>& SharedThemedIcon(const std::string& name) {
    static std::map<std::string, Glib::RefPtr<Gio::Icon>> icons;
    // A reference into a std::map stays valid as more icons are added, so callers may keep it.
    Glib::RefPtr<Gio::Icon>& icon = icons[name];
    if (!icon) icon = Gio::ThemedIcon::create(name);
    return icon;
}

std::string RenameShellItem(const std::string& path, const std::string& newName) {
    try {
        return Gio::File::create_for_path(path)->set_display_name(newName)->get_path();
    } catch (const Glib::Error& error) {
        throw ERenameRefused("「" + ShownPath(path) + "」の名前を「" + newName + "」に変更できません: " +
                             error.what());
    }
}

void OpenWithDefaultProgram(const std::string& path) {
    TGString uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    // The conversion gives null for a path that is not absolute, and then nothing is opened.
    if (!uri) return;
    Gio::AppInfo::launch_default_for_uri_async(uri.get(), [](Glib::RefPtr<Gio::AsyncResult>& result) {
        Quietly([&] { Gio::AppInfo::launch_default_for_uri_finish(result); });
    });
}

void CopyPathToClipboard(const std::string& path) {
    Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)->set_text(ShownPath(path));
}

TShellItemMenu::TShellItemMenu(Gtk::Widget& owner) {
    menu_.append(open_);
    menu_.append(rename_);
    menu_.append(copyPath_);
    menu_.show_all();
    menu_.attach_to_widget(owner);
    // The handlers read path_ when the entry is activated, so connecting them once serves every
    // later Popup.
    open_.signal_activate().connect([this] { Guarded([&] { OpenWithDefaultProgram(path_); }); });
    rename_.signal_activate().connect([this] {
        Guarded([&] {
            if (startRename_) startRename_();
        });
    });
    copyPath_.signal_activate().connect([this] { Guarded([&] { CopyPathToClipboard(path_); }); });
}

void TShellItemMenu::Popup(const GdkEvent* event, const std::string& path, std::function<void()> rename) {
    // Both must be set before the menu opens, or an entry would act on the previous item.
    path_ = path;
    startRename_ = std::move(rename);
    menu_.popup_at_pointer(event);
}

}  // namespace qm
