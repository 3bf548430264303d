/*
 * Settles what becomes of downloads the context announces, and follows those asked for to their
 * end. download() sets asking around its request and keep() claims the result and connects its
 * signals. From there the path runs through decide-destination, an idle callback and the save
 * dialog to finished or failed, after which an idle sweep drops the entry. A download that arrives
 * unasked and undecided is marked and cancelled. The marks are data on the engine's objects, so
 * several handlers on one context see the same decision.
 */
#include "browser/engine/windows/DownloadHandler.h"

#include "base/ErrorText.h"
#include "base/Errors.h"
#include "browser/engine/context/BrowserContext.h"
#include "widgets/Modal.h"

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/filechooserdialog.h>
#include <webkit2/webkit2.h>

#include <algorithm>

namespace qm {
namespace {

// On a view: the handler that adopted it last, as a later adopt_view overwrites the earlier mark.
constexpr const char* kOwnerKey = "qm-download-owner";
// On a download: the handler that asked for it, or the one that refused it. Every handler
// hears of every download of the context; only one may act on each (a second cancel crashes
// the engine).
constexpr const char* kDecidedKey = "qm-download-decided";
// Inside a handler's own request for a download, which the engine may announce at once.
DownloadHandler* asking = nullptr;

std::string downloads_folder() {
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // The folder is null when the desktop names none, and it may have been deleted since; the home
    // folder stands in for both cases.
    return folder && g_file_test(folder, G_FILE_TEST_IS_DIR) ? folder : g_get_home_dir();
}

// The address a "download" entry of the engine's menu would save, or empty for other entries.
std::string download_target(WebKitContextMenuAction action, WebKitHitTestResult* hit) {
    const gchar* uri = nullptr;
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
        uri = webkit_hit_test_result_get_link_uri(hit);
        break;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
        uri = webkit_hit_test_result_get_image_uri(hit);
        break;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
        uri = webkit_hit_test_result_get_media_uri(hit);
        break;
    default: break;
    }
    // The address can be null even for a download entry; the empty result makes take_over_menu
    // leave that entry as it is.
    return uri ? uri : "";
}

// Called only for entries that download_target found an address for, so the default case is the
// link entry.
const char* menu_label(WebKitContextMenuAction action) {
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK: return "名前を付けて画像を保存(_V)...";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK: return "名前を付けてビデオを保存...";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
        return "名前を付けてオーディオを保存...";
    default: return "名前を付けてリンク先を保存(_K)...";
    }
}

}  // namespace

// One download the person asked for. It sits behind a unique_ptr in asked_, so references to it
// stay good when the vector grows. An empty handlers list means the download is over and the entry
// may be swept.
struct DownloadHandler::Asked {
    GObjectRef<WebKitDownload> download;
    std::vector<SignalHandler> handlers;
    ScopedConnection dialog;
};

struct DownloadEvents {
    static void started(WebKitWebContext*, WebKitDownload* download, gpointer handler) {
        guarded([&] { static_cast<DownloadHandler*>(handler)->on_download_started(download); });
    }
    static gboolean decide_destination(WebKitDownload* download, gchar* suggested,
                                       gpointer handler) {
        auto& self = *static_cast<DownloadHandler*>(handler);
        guarded([&] {
            // The signal brings only the download and the handler, so the entry is found by
            // comparing pointers.
            for (auto& asked : self.asked_) {
                if (asked->download.get() == download)
                    self.on_decide_destination(*asked, suggested ? suggested : "");
            }
        });
        return TRUE;  // the destination comes later, from the dialog
    }
    static void failed(WebKitDownload* download, GError* error, gpointer handler) {
        auto& self = *static_cast<DownloadHandler*>(handler);
        guarded([&] {
            for (auto& asked : self.asked_) {
                if (asked->download.get() == download) return self.on_failed(*asked, error);
            }
        });
    }
    static void finished(WebKitDownload* download, gpointer handler) {
        auto& self = *static_cast<DownloadHandler*>(handler);
        guarded([&] {
            for (auto& asked : self.asked_) {
                if (asked->download.get() == download) return self.on_finished(*asked);
            }
        });
    }
    // The address travels as the action's parameter, set when the menu entry was made.
    static void menu_item_activated(GSimpleAction*, GVariant* uri, gpointer handler) {
        guarded([&] {
            static_cast<DownloadHandler*>(handler)->download(g_variant_get_string(uri, nullptr));
        });
    }
};

DownloadHandler::DownloadHandler(WebKitWebView* view, Report report, Parent parent)
    : view_(view),
      report_(std::move(report)),
      parent_(std::move(parent)),
      started_(browser_context(), "download-started", G_CALLBACK(DownloadEvents::started), this) {
    adopt_view(view);
}

DownloadHandler::~DownloadHandler() {
    for (auto& asked : asked_) {
        // Cancelling makes the engine emit "failed"; with the handlers gone first, that cannot
        // reach an object being destroyed.
        asked->handlers.clear();
        webkit_download_cancel(asked->download.get());
    }
}

void DownloadHandler::adopt_view(WebKitWebView* view) {
    // The pointer is only compared, in is_ours, and is not followed from here.
    g_object_set_data(G_OBJECT(view), kOwnerKey, this);
}

bool DownloadHandler::is_ours(WebKitWebView* view) const {
    // A download may have no view, which makes it nobody's.
    return view && g_object_get_data(G_OBJECT(view), kOwnerKey) == this;
}

void DownloadHandler::download(const std::string& uri) {
    // Set only around the call: if the engine announces the download inside it, this handler keeps
    // it and the others, seeing asking set, stand back.
    asking = this;
    auto download =
        GObjectRef<WebKitDownload>::adopt(webkit_web_view_download_uri(view_, uri.c_str()));
    asking = nullptr;
    // The engine may have announced it already, or does so later; either way it is ours.
    if (!g_object_get_data(G_OBJECT(download.get()), kDecidedKey)) keep(download.get());
}

void DownloadHandler::on_download_started(WebKitDownload* download) {
    if (asking == this) return keep(download);
    // Left alone if it is already decided, or if another handler is asking and will keep it
    // itself.
    if (g_object_get_data(G_OBJECT(download), kDecidedKey) || asking) return;
    // Whoever made it, a download nobody asked for is never written; only the pages of this
    // handler's views are told of here.
    g_object_set_data(G_OBJECT(download), kDecidedKey, this);
    webkit_download_cancel(download);
    if (is_ours(webkit_download_get_web_view(download))) report_(kDownloadRefusedText);
}

void DownloadHandler::keep(WebKitDownload* download) {
    g_object_set_data(G_OBJECT(download), kDecidedKey, this);
    auto asked = std::make_unique<Asked>();
    asked->download = GObjectRef<WebKitDownload>::share(download);
    asked->handlers.emplace_back(download, "decide-destination",
                                 G_CALLBACK(DownloadEvents::decide_destination), this);
    asked->handlers.emplace_back(download, "failed", G_CALLBACK(DownloadEvents::failed), this);
    asked->handlers.emplace_back(download, "finished", G_CALLBACK(DownloadEvents::finished), this);
    asked_.push_back(std::move(asked));
}

// The dialog runs from the main loop, not inside the engine's signal.
void DownloadHandler::on_decide_destination(Asked& asked, const std::string& suggested) {
    // The suggested name is copied into the callback, since the engine's signal is over by the
    // time it runs. Returning false makes the callback run once.
    asked.dialog = Glib::signal_idle().connect([this, &asked, suggested] {
        guarded([&] { ask_where_to_save(asked, suggested); });
        return false;
    });
}

void DownloadHandler::ask_where_to_save(Asked& asked, const std::string& suggested) {
    Gtk::FileChooserDialog dialog("名前を付けて保存", Gtk::FILE_CHOOSER_ACTION_SAVE);
    dialog.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    dialog.add_button("保存", Gtk::RESPONSE_ACCEPT);
    dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    // The dialog's own question is the only way an existing file is replaced.
    dialog.set_do_overwrite_confirmation(true);
    dialog.set_current_folder(downloads_folder());
    dialog.set_current_name(suggested.empty() ? "download" : suggested);
    WebKitDownload* download = asked.download.get();
    if (run_modal(dialog, parent_()) != Gtk::RESPONSE_ACCEPT || dialog.get_filename().empty()) {
        // The cancel comes back through "failed" as cancelled by the user, so on_failed drops the
        // entry without reporting an error.
        webkit_download_cancel(download);
        return;
    }
    const std::string path = dialog.get_filename();
    // Overwriting is allowed only if the file exists now, when the dialog has already asked about
    // it. If the path is free now and a file appears there before the engine writes, the download
    // fails instead of replacing it.
    webkit_download_set_allow_overwrite(download, g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
    webkit_download_set_destination(download, path.c_str());
}

void DownloadHandler::on_failed(Asked& asked, const GError* error) {
    // The person's own cancel is not reported as an error. A null error does not match, so it is
    // reported without details.
    if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
        report_(std::string("ダウンロードできませんでした: ") +
                (error ? error_line(error->domain, error->code, error->message) : ""));
    forget(asked);
}

void DownloadHandler::on_finished(Asked& asked) {
    const gchar* destination = webkit_download_get_destination(asked.download.get());
    if (destination)
        report_(std::string("保存しました: ") +
                GCharPtr(g_filename_display_name(destination)).get());
    forget(asked);
}

// Later: the engine is still inside the signal that brought us here.
void DownloadHandler::forget(Asked& asked) {
    // Stops further signals for this download and also marks the entry for the sweep below.
    asked.handlers.clear();
    cleanup_ = Glib::signal_idle().connect([this] {
        // Sweeps by mark and not by entry, so if two downloads end before the idle callback runs,
        // one pass drops both.
        std::erase_if(asked_, [](auto& one) { return one->handlers.empty(); });
        return false;
    });
}

void DownloadHandler::take_over_menu(WebKitContextMenu* menu, WebKitHitTestResult* hit) {
    GList* items = webkit_context_menu_get_items(menu);
    // Walks by position because entries are replaced on the way: the entry at 2 is removed, its
    // replacement goes in at 2, and the walk goes on at 3.
    for (int position = 0; GList* node = g_list_nth(items, position); ++position) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
        WebKitContextMenuAction stock = webkit_context_menu_item_get_stock_action(item);
        std::string uri = download_target(stock, hit);
        if (uri.empty()) continue;
        auto action = GObjectRef<GSimpleAction>::adopt(
            g_simple_action_new("qm-download", G_VARIANT_TYPE_STRING));
        g_signal_connect(action.get(), "activate", G_CALLBACK(DownloadEvents::menu_item_activated),
                         this);
        webkit_context_menu_remove(menu, item);
        webkit_context_menu_insert(
            menu,
            webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), menu_label(stock),
                                                      g_variant_new_string(uri.c_str())),
            position);
        // Removing and inserting change the list, so its head is fetched again before the next
        // lookup.
        items = webkit_context_menu_get_items(menu);
    }
}

}  // namespace qm
