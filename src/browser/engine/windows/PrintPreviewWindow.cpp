/*
 * Shows a finished PDF in a web view of its own, under a row with a print and a close button. The
 * window shares ownership of the folder holding the PDF, so the folder is held as long as the
 * window exists. While the print callback runs, printing_ makes the window refuse to be closed by
 * its frame.
 */
#include "browser/engine/windows/PrintPreviewWindow.h"

#include "base/Errors.h"

#include <webkit2/webkit2.h>

namespace qm {
namespace {

GObjectRef<WebKitWebView> pdf_view() {
    auto settings = GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // A new widget comes with a floating reference; sinking it makes this handle an owner beside
    // the container that holds the view later.
    return GObjectRef<WebKitWebView>::sink(
        WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings.get())));
}

}  // namespace

PrintPreviewWindow::PrintPreviewWindow(Gtk::Window* parent, std::shared_ptr<TempFolder> folder,
                                       const std::string& pdfPath,
                                       std::function<void(Gtk::Window&)> print)
    : folder_(std::move(folder)), view_(pdf_view()) {
    set_title("印刷プレビュー");
    set_default_size(800, 700);
    if (parent) set_transient_for(*parent);

    buttons_.set_layout(Gtk::BUTTONBOX_START);
    buttons_.set_spacing(6);
    buttons_.set_border_width(4);
    buttons_.pack_start(print_, Gtk::PACK_SHRINK);
    buttons_.pack_start(close_, Gtk::PACK_SHRINK);
    print_.signal_clicked().connect([this, print = std::move(print)] {
        printing_ = true;
        guarded([&] { print(*this); });
        printing_ = false;
    });
    close_.signal_clicked().connect([this] { hide(); });

    Gtk::Widget* page = Glib::wrap(GTK_WIDGET(view_.get()));
    box_.pack_start(buttons_, Gtk::PACK_SHRINK);
    box_.pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
    add(box_);

    GCharPtr uri(g_filename_to_uri(pdfPath.c_str(), nullptr, nullptr));
    // No URI can be made from a relative path; the view then stays blank.
    if (uri) webkit_web_view_load_uri(view_.get(), uri.get());
    show_all();
}

bool PrintPreviewWindow::on_delete_event(GdkEventAny* event) {
    // True stops the event here, so GTK's default handling does not close the window.
    return printing_ || Gtk::Window::on_delete_event(event);
}

}  // namespace qm
