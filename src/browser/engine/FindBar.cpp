#include "browser/engine/FindBar.h"

#include "base/Errors.h"

#include <webkit2/webkit2.h>

namespace qm {
namespace {

constexpr guint kFindOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
constexpr guint kMaxMatches = 10000;

}  // namespace

FindBar::FindBar(WebKitWebView* view, std::function<void()> show_whole)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4),
      view_(view),
      finder_(webkit_web_view_get_find_controller(view)),
      show_whole_(std::move(show_whole)) {
    get_style_context()->add_class("background");
    set_border_width(4);
    set_halign(Gtk::ALIGN_END);
    // At the foot of the pane, where it hides neither the page's head nor its own bar.
    set_valign(Gtk::ALIGN_END);
    entry_.set_width_chars(24);
    entry_.set_placeholder_text("ページ内を検索");
    previous_.set_image_from_icon_name("go-up-symbolic");
    previous_.set_tooltip_text("前を検索 (Shift+Enter)");
    next_.set_image_from_icon_name("go-down-symbolic");
    next_.set_tooltip_text("次を検索 (Enter)");
    close_.set_image_from_icon_name("window-close-symbolic");
    close_.set_tooltip_text("閉じる (Esc)");
    for (Gtk::Button* button : {&previous_, &next_, &close_}) button->set_relief(Gtk::RELIEF_NONE);
    count_.set_width_chars(10);
    pack_start(entry_, Gtk::PACK_SHRINK);
    pack_start(count_, Gtk::PACK_SHRINK);
    pack_start(previous_, Gtk::PACK_SHRINK);
    pack_start(next_, Gtk::PACK_SHRINK);
    pack_start(head_note_, Gtk::PACK_SHRINK);
    pack_start(show_whole_button_, Gtk::PACK_SHRINK);
    pack_start(close_, Gtk::PACK_SHRINK);
    show_all();
    set_no_show_all(true);
    hide();

    entry_.signal_changed().connect(sigc::mem_fun(*this, &FindBar::on_entry_changed));
    entry_.signal_key_press_event().connect(sigc::mem_fun(*this, &FindBar::on_entry_key_press),
                                            false);
    previous_.signal_clicked().connect(sigc::mem_fun(*this, &FindBar::find_previous));
    next_.signal_clicked().connect(sigc::mem_fun(*this, &FindBar::find_next));
    close_.signal_clicked().connect(sigc::mem_fun(*this, &FindBar::close));
    show_whole_button_.signal_clicked().connect([this] { guarded([&] { show_whole_(); }); });
    counted_handler_ =
        g_signal_connect(finder_, "counted-matches", G_CALLBACK(&FindBar::on_counted), this);
    failed_handler_ =
        g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(&FindBar::on_failed), this);
}

FindBar::~FindBar() {
    g_signal_handler_disconnect(finder_, counted_handler_);
    g_signal_handler_disconnect(finder_, failed_handler_);
}

void FindBar::open(bool headOnly) {
    head_note_.set_visible(headOnly);
    show_whole_button_.set_visible(headOnly);
    show();
    entry_.grab_focus();
    entry_.select_region(0, -1);
    if (!entry_.get_text().empty()) on_entry_changed();
}

void FindBar::close() {
    if (!get_visible()) return;
    webkit_find_controller_search_finish(finder_);
    hide();
    gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::on_entry_changed() {
    const std::string text = entry_.get_text();
    if (text.empty()) {
        webkit_find_controller_search_finish(finder_);
        count_.set_text("");
        return;
    }
    webkit_find_controller_search(finder_, text.c_str(), kFindOptions, kMaxMatches);
    webkit_find_controller_count_matches(finder_, text.c_str(), kFindOptions, kMaxMatches);
}

void FindBar::find_next() {
    if (!entry_.get_text().empty()) webkit_find_controller_search_next(finder_);
}

void FindBar::find_previous() {
    if (!entry_.get_text().empty()) webkit_find_controller_search_previous(finder_);
}

bool FindBar::on_entry_key_press(GdkEventKey* event) {
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        if (event->state & GDK_SHIFT_MASK) {
            find_previous();
        } else {
            find_next();
        }
        return true;
    case GDK_KEY_Escape: close(); return true;
    default: return false;
    }
}

void FindBar::on_counted(WebKitFindController*, guint count, gpointer self) {
    guarded([&] {
        auto& bar = *static_cast<FindBar*>(self);
        bar.count_.set_text(count == 0 ? "見つかりません" : std::to_string(count) + " 件");
    });
}

void FindBar::on_failed(WebKitFindController*, gpointer self) {
    guarded([&] { static_cast<FindBar*>(self)->count_.set_text("見つかりません"); });
}

}  // namespace qm
