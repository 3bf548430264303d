/*
 * Shows a page's requested window as a top-level window and ties the engine's signals to it. The
 * functions of BrowserPopupEvents get the window as their data pointer and pass each signal on to
 * it. The constructor builds the view, hands it to the download handler and to a policy of its
 * own, and shows nothing; ready-to-show later sizes and shows the window. A page that closes
 * itself, or a stop reported by the policy, only hides it.
 */
#include "browser/engine/windows/BrowserPopupWindow.h"

#include "base/Errors.h"
#include "browser/engine/WebKitBrowser.h"
#include "browser/engine/context/BrowserContext.h"
#include "browser/engine/guard/PagePolicy.h"
#include "browser/engine/windows/DownloadHandler.h"

#include <webkit2/webkit2.h>

namespace qm {

struct BrowserPopupEvents {
    static void ready_to_show(WebKitWebView*, gpointer window) {
        guarded([&] { static_cast<BrowserPopupWindow*>(window)->on_ready_to_show(); });
    }
    static void close(WebKitWebView*, gpointer window) {
        guarded([&] { static_cast<BrowserPopupWindow*>(window)->hide(); });
    }
    static void title_changed(GObject*, GParamSpec*, gpointer window) {
        guarded([&] { static_cast<BrowserPopupWindow*>(window)->on_title_changed(); });
    }
    static GtkWidget* create(WebKitWebView* view, WebKitNavigationAction* action, gpointer window) {
        // Stays null when the policy refuses, which tells the engine that no window was opened.
        GtkWidget* created = nullptr;
        guarded(
            [&] { created = static_cast<BrowserPopupWindow*>(window)->on_create(view, action); });
        return created;
    }
};

// Members are built in the order the header declares them, so settings_ exists before view_ uses
// it, and view_ before the signals are connected to it. bar_ is declared before policy_ and so
// outlives it.
BrowserPopupWindow::BrowserPopupWindow(WebKitWebView* opener, DownloadHandler& downloads,
                                       Opener openAnother)
    // Settings and content rules of its own: the rules its page lives under follow its own
    // documents, not the opener's.
    : settings_(browser_settings()),
      view_(GObjectRef<WebKitWebView>::sink(WEBKIT_WEB_VIEW(
          g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings", settings_.get(),
                       "website-policies", browser_website_policies(), nullptr)))),
      open_another_(std::move(openAnother)),
      ready_to_show_(view_.get(), "ready-to-show", G_CALLBACK(BrowserPopupEvents::ready_to_show),
                     this),
      close_(view_.get(), "close", G_CALLBACK(BrowserPopupEvents::close), this),
      title_(view_.get(), "notify::title", G_CALLBACK(BrowserPopupEvents::title_changed), this),
      create_(view_.get(), "create", G_CALLBACK(BrowserPopupEvents::create), this) {
    set_default_size(800, 600);
    downloads.adopt_view(view_.get());
    PagePolicy::Hooks hooks;
    hooks.stopped = [this](StopReason) { hide(); };
    policy_ = std::make_unique<PagePolicy>(view_.get(), bar_, std::move(hooks));
    overlay_.add(*Glib::wrap(GTK_WIDGET(view_.get())));
    overlay_.add_overlay(bar_);
    overlay_.show();
    add(overlay_);
}

// Defined here because the unique_ptr needs the complete PagePolicy, which the header only
// declares.
BrowserPopupWindow::~BrowserPopupWindow() = default;

GtkWidget* BrowserPopupWindow::on_create(WebKitWebView* view, WebKitNavigationAction* action) {
    return policy_->allow_popup(action) ? open_another_(view) : nullptr;
}

// The page may ask for a size; anything it leaves open keeps the default.
void BrowserPopupWindow::on_ready_to_show() {
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view_.get()),
                                          &geometry);
    // Both sides must be given: a request for 400 by 0 leaves the window at 800 by 600.
    if (geometry.width > 0 && geometry.height > 0) resize(geometry.width, geometry.height);
    show_all();
}

void BrowserPopupWindow::on_title_changed() {
    const gchar* title = webkit_web_view_get_title(view_.get());
    set_title(title ? title : "");
}

}  // namespace qm
