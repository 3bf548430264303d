/*
 * Turns typing and button presses into calls of the page's find script and shows the count it
 * answers. Searching, stepping and clearing go through run(), which sends the arguments
 * asynchronously; on_answered takes the reply back and on_counted words it. The counter searches_
 * ties replies to searches: a new search or a close raises it first, so a late reply to an older
 * one is dropped. The matches and the current place among them live in the page's script, not
 * here.
 */
#include "browser/engine/FindBar.h"

#include "base/Errors.h"
#include "browser/engine/PageFindScript.h"

#include <atkmm/object.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <memory>

namespace qm {
namespace {

// The script looks for one match past this limit and answers 10001 when it finds it, which is how
// on_counted tells exactly 10000 matches from more.
constexpr int kMaxMatches = 10000;

// A call to the page's find script, and which search it belongs to.
struct FindCall {
    // Not owned, and dangling once the bar is destroyed: on_answered may follow it only after
    // ruling out cancellation.
    FindBar* bar;
    std::uint64_t search;
};

// The look of what the find script marks, in every page this view shows.
void add_find_style(WebKitWebView* view) {
    WebKitUserStyleSheet* style =
        webkit_user_style_sheet_new(page_find_style(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                    WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(view),
                                                style);
    webkit_user_style_sheet_unref(style);
}

}  // namespace

// GTK names an entry's pictures after their icons ("edit-find-symbolic"); a screen reader
// should say what they are.
void FindBar::name_entry_icons() {
    AtkObject* accessible = entry_.get_accessible()->gobj();
    for (int i = 0, n = atk_object_get_n_accessible_children(accessible); i < n; ++i) {
        AtkObject* icon = atk_object_ref_accessible_child(accessible, i);
        if (!icon) continue;
        const char* name = atk_object_get_name(icon);
        // Once renamed, a picture no longer matches either prefix, so running this again at each
        // notify touches only pictures that GTK has named anew.
        if (name && g_str_has_prefix(name, "edit-find"))
            atk_object_set_name(icon, "検索");
        else if (name && g_str_has_prefix(name, "edit-clear"))
            atk_object_set_name(icon, "消去");
        g_object_unref(icon);
    }
}

FindBar::FindBar(WebKitWebView* view, std::function<void()> show_whole)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4),
      view_(view),
      show_whole_(std::move(show_whole)),
      cancellable_(GObjectRef<GCancellable>::adopt(g_cancellable_new())) {
    add_find_style(view);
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
    // Pictures and a placeholder say nothing to a screen reader: each control is named.
    entry_.get_accessible()->set_name("ページ内を検索");
    previous_.get_accessible()->set_name("前を検索");
    next_.get_accessible()->set_name("次を検索");
    close_.get_accessible()->set_name("検索を閉じる");
    name_entry_icons();
    // The entry's accessible object names its pictures anew whenever they change.
    g_signal_connect_after(entry_.gobj(), "notify",
                           G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                               guarded([&] { static_cast<FindBar*>(self)->name_entry_icons(); });
                           }),
                           this);
    count_.set_width_chars(10);
    pack_start(entry_, Gtk::PACK_SHRINK);
    pack_start(count_, Gtk::PACK_SHRINK);
    pack_start(previous_, Gtk::PACK_SHRINK);
    pack_start(next_, Gtk::PACK_SHRINK);
    pack_start(head_note_, Gtk::PACK_SHRINK);
    pack_start(show_whole_button_, Gtk::PACK_SHRINK);
    pack_start(close_, Gtk::PACK_SHRINK);
    // The children are shown once here and the bar is then hidden, since open() calls only show(),
    // which does not reach them all; no_show_all keeps a parent's show_all() from opening the bar.
    show_all();
    set_no_show_all(true);
    hide();

    entry_.signal_changed().connect(sigc::mem_fun(*this, &FindBar::on_entry_changed));
    // Connected ahead of the entry's own handler, so that Enter and Escape are taken here before
    // the entry can act on them.
    entry_.signal_key_press_event().connect(sigc::mem_fun(*this, &FindBar::on_entry_key_press),
                                            false);
    previous_.signal_clicked().connect(sigc::mem_fun(*this, &FindBar::find_previous));
    next_.signal_clicked().connect(sigc::mem_fun(*this, &FindBar::find_next));
    close_.signal_clicked().connect(sigc::mem_fun(*this, &FindBar::close));
    show_whole_button_.signal_clicked().connect([this] { guarded([&] { show_whole_(); }); });
}

// Calls still under way end as cancelled, which tells on_answered not to touch this bar.
FindBar::~FindBar() { g_cancellable_cancel(cancellable_.get()); }

void FindBar::open(bool headOnly) {
    head_note_.set_visible(headOnly);
    show_whole_button_.set_visible(headOnly);
    show();
    entry_.grab_focus();
    entry_.select_region(0, -1);
    // Text kept from the last time emits no change signal, and close() removed its marks, so the
    // search is asked for here.
    if (!entry_.get_text().empty()) on_entry_changed();
}

void FindBar::close() {
    if (!get_visible()) return;
    // Raised before clearing, so that a search still under way cannot write its count into the
    // closed bar.
    ++searches_;
    run("clear");
    hide();
    gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::run(const char* op, const std::string& needle, int delta) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "op", "s", op);
    g_variant_dict_insert(&arguments, "needle", "s", needle.c_str());
    g_variant_dict_insert(&arguments, "delta", "i", delta);
    g_variant_dict_insert(&arguments, "limit", "i", kMaxMatches);
    GVariant* values = g_variant_ref_sink(g_variant_dict_end(&arguments));
    // A call that clears is filed under search 0, which matches no search: both callers that clear
    // have raised searches_ to at least 1 beforehand.
    webkit_web_view_call_async_javascript_function(
        view_, page_find_script(), -1, values, kFindWorld, nullptr, cancellable_.get(),
        // What clearing answers is not a count.
        &FindBar::on_answered, new FindCall{this, std::strcmp(op, "clear") == 0 ? 0 : searches_});
    g_variant_unref(values);
}

void FindBar::on_answered(GObject* view, GAsyncResult* result, gpointer data) {
    // Owns the call from here, so it is freed on each way out, the cancelled one included.
    std::unique_ptr<FindCall> call(static_cast<FindCall*>(data));
    GErrorPtr error;
    auto value = GObjectRef<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, out_ptr(error)));
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the bar has gone
    guarded([&] {
        if (call->search != call->bar->searches_) return;
        // A page that cannot be searched (none yet, or one the engine shows itself) has no match.
        call->bar->on_counted(
            value && jsc_value_is_number(value.get()) ? jsc_value_to_int32(value.get()) : 0);
    });
}

void FindBar::on_counted(int count) {
    if (entry_.get_text().empty()) {
        count_.set_text("");
        return;
    }
    count_.set_text(count == 0            ? "見つかりません"
                    : count > kMaxMatches ? std::to_string(kMaxMatches) + " 件以上"
                                          : std::to_string(count) + " 件");
}

void FindBar::on_entry_changed() {
    ++searches_;
    const std::string text = entry_.get_text();
    if (text.empty()) {
        run("clear");
        count_.set_text("");
        return;
    }
    run("search", text);
}

void FindBar::search_again() {
    // A new document starts with no matches of its own, and unchanged text emits no signal, so the
    // search is asked for directly.
    if (get_visible() && !entry_.get_text().empty()) on_entry_changed();
}

void FindBar::find_next() {
    // A step keeps the number of the search it belongs to. The script wraps round: with 3 matches
    // and the last one, index 2, current, (2 + 1 + 3) % 3 gives 0, the first.
    if (!entry_.get_text().empty()) run("step", {}, 1);
}

void FindBar::find_previous() {
    if (!entry_.get_text().empty()) run("step", {}, -1);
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

}  // namespace qm
