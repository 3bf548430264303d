/*
 * Shows a web view that a page opened from another view in a window of its own. The view exists
 * from construction, but the window is shown once WebKit signals ready-to-show, after the page's
 * wishes for its size are known. WebKit's C signals arrive in static functions that cast the user
 * data back to the window and run its methods under Guarded.
 */
#include "platform/BrowserPopupWindow.h"

#include "platform/Errors.h"

#include <webkit2/webkit2.h>

namespace qm {

struct BrowserPopupEvents {
    static void ReadyToShow(WebKitWebView*, gpointer window) {
        Guarded([&] { static_cast<BrowserPopupWindow*>(window)->OnReadyToShow(); });
    }
    static void Close(WebKitWebView*, gpointer window) {
        Guarded([&] { static_cast<BrowserPopupWindow*>(window)->hide(); });
    }
    static void TitleChanged(GObject*, GParamSpec*, gpointer window) {
        Guarded([&] { static_cast<BrowserPopupWindow*>(window)->OnTitleChanged(); });
    }
    // If openAnother_ throws, created stays null, which tells WebKit that no new view was made.
    static GtkWidget* Create(WebKitWebView* view, WebKitNavigationAction*, gpointer window) {
        GtkWidget* created = nullptr;
        Guarded([&] { created = static_cast<BrowserPopupWindow*>(window)->openAnother_(view); });
        return created;
    }
};

// WebKit requires a view returned from a create signal to be related to the view that asked for
// it, hence the opener.
BrowserPopupWindow::BrowserPopupWindow(WebKitWebView* opener, Opener openAnother)
    : view_(GObjectRef<WebKitWebView>::Sink(
          WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener)))),
      openAnother_(std::move(openAnother)),
      readyToShow_(view_.get(), "ready-to-show", G_CALLBACK(BrowserPopupEvents::ReadyToShow), this),
      close_(view_.get(), "close", G_CALLBACK(BrowserPopupEvents::Close), this),
      title_(view_.get(), "notify::title", G_CALLBACK(BrowserPopupEvents::TitleChanged), this),
      create_(view_.get(), "create", G_CALLBACK(BrowserPopupEvents::Create), this) {
    set_default_size(800, 600);
    add(*Glib::wrap(GTK_WIDGET(view_.get())));
}

// The page may ask for a size; anything it leaves open keeps the default.
void BrowserPopupWindow::OnReadyToShow() {
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view_.get()),
                                          &geometry);
    // Both dimensions must be set: a page that asks for a width of 400 and no height keeps
    // 800x600.
    if (geometry.width > 0 && geometry.height > 0) resize(geometry.width, geometry.height);
    show_all();
}

void BrowserPopupWindow::OnTitleChanged() {
    const gchar* title = webkit_web_view_get_title(view_.get());
    // WebKit gives null while the page has no title, and set_title needs a string.
    set_title(title ? title : "");
}

}  // namespace qm
