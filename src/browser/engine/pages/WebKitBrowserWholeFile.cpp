// "View as" for a local file: the page for its kind (標準), its own bytes as text (テキスト) or
// as hex (16進数), the last two in the whole-file view over the page, which reads the file in
// the program itself: no page, script or address of the engine's is involved.
#include "base/Errors.h"
#include "base/FileSystem.h"
#include "base/GHandles.h"
#include "base/Text.h"
#include "browser/address/AddressGrants.h"
#include "browser/address/BrowserAddress.h"
#include "browser/engine/FindBar.h"
#include "browser/engine/WebKitBrowser.h"
#include "previews/UnshownFilePage.h"
#include "previews/render/CodeColours.h"
#include "previews/text/TextDecoding.h"

#include <webkit2/webkit2.h>

namespace qm {
namespace {

// The type the desktop gives the file from its name and first bytes, for finding its language.
std::string guessed_mime_type(const std::string& path) {
    LineReader head(path, "");
    const std::string bytes = head.bytes_at(0, 4096);
    GCharPtr type(g_content_type_guess(path.c_str(), reinterpret_cast<const guchar*>(bytes.data()),
                                       bytes.size(), nullptr));
    GCharPtr mime(type ? g_content_type_get_mime_type(type.get()) : nullptr);
    return mime ? mime.get() : "";
}

}  // namespace

void WebKitBrowser::set_up_whole_file() {
    frame_.pack_start(view_as_, Gtk::PACK_SHRINK);
    frame_.pack_start(overlay_, Gtk::PACK_EXPAND_WIDGET);
    frame_.show();
    whole_file_.set_no_show_all(true);
    overlay_.add_overlay(whole_file_);
    view_as_.signal_chosen().connect([this](ViewAs view) { view_as(view); });
    view_as_.signal_end().connect([this] { show_file_end(); });
    view_as_.signal_follow().connect([this](bool follow) { follow_file_end(follow); });
    whole_file_.signal_following_changed().connect(
        [this](bool following) { view_as_.show_following(following); });
    whole_file_.area().signal_key_press_event().connect(
        [this](GdkEventKey* event) {
            bool handled = false;
            guarded([&] { handled = on_view_as_key_press(event); });
            return handled;
        },
        false);
}

// Every local file gets the bar; a file the engine cannot show opens as hex at once.
void WebKitBrowser::on_file_committed() {
    const std::string path = location();
    const gchar* uri = webkit_web_view_get_uri(view_.get());
    const bool local = uri && uri_to_location(uri) != uri && regular_file_size(path).has_value();
    leave_whole_file();
    view_as_.set_visible(local);
    view_as_.show_choice(ViewAs::standard);
    if (local && uri == hex_on_commit_) view_as(ViewAs::hex);
    hex_on_commit_.clear();
}

void WebKitBrowser::leave_whole_file() {
    whole_file_.close_file();
    whole_file_.hide();
    view_as_.show_choice(ViewAs::standard);
    view_as_.show_following(false);
}

ViewAs WebKitBrowser::viewing_as() const { return view_as_.choice(); }

void WebKitBrowser::view_as(ViewAs view) {
    const std::string path = location();
    if (view == ViewAs::standard || !regular_file_size(path)) {
        leave_whole_file();
        if (view_) gtk_widget_grab_focus(GTK_WIDGET(view_.get()));
        return;
    }
    view_as_.show_choice(view);
    const WholeFileMode mode = view == ViewAs::hex ? WholeFileMode::hex : WholeFileMode::text;
    if (!whole_file_.has_file() || whole_file_.path() != path || whole_file_.mode() != mode) {
        std::string encoding = chosen_encoding();
        if (encoding.empty()) {
            LineReader head(path, "");
            encoding = detect_encoding(head.bytes_at(0, 64 * 1024));
        }
        std::shared_ptr<CodeColours> colours;
        if (mode == WholeFileMode::text) {
            colours = std::make_shared<CodeColours>(path, guessed_mime_type(path));
            if (!colours->knows_language()) colours.reset();
        }
        whole_file_.show_file(path, encoding, mode, view == ViewAs::hex ? unshown_facts_ : "",
                              std::move(colours));
    }
    if (find_bar_) find_bar_->close();
    whole_file_.show();
    whole_file_.area().grab_focus();
}

void WebKitBrowser::show_file_end() {
    if (viewing_as() == ViewAs::standard) view_as(ViewAs::text);
    whole_file_.go_to_end();
}

void WebKitBrowser::follow_file_end(bool follow) {
    if (follow && viewing_as() == ViewAs::standard) view_as(ViewAs::text);
    whole_file_.set_following(follow);
    view_as_.show_following(whole_file_.following());
}

// Ctrl+U shows the file's own text, and again goes back to its page, as a browser's source view.
bool WebKitBrowser::on_view_as_key_press(GdkEventKey* event) {
    if (!view_as_.get_visible()) return false;
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers == GDK_CONTROL_MASK &&
        (event->keyval == GDK_KEY_u || event->keyval == GDK_KEY_U)) {
        view_as(viewing_as() == ViewAs::text ? ViewAs::standard : ViewAs::text);
        return true;
    }
    // On the head of a text page, the end is that of the file, not of the head.
    if (modifiers == GDK_CONTROL_MASK && event->keyval == GDK_KEY_End &&
        viewing_as() == ViewAs::standard && !made_page_whole_address_.empty()) {
        show_file_end();
        return true;
    }
    return false;
}

// What the page naming a file that cannot be shown says of it, above its bytes.
std::string unshown_file_facts(const UnshownResource& resource) {
    GCharPtr name(g_path_get_basename(resource.location.c_str()));
    std::string facts = display_file_name(name.get()) + "　種類: " + resource.type_description;
    if (!resource.mime_type.empty()) facts += " (" + resource.mime_type + ")";
    if (resource.size) facts += "　サイズ: " + shown_file_size(*resource.size);
    facts += "\nこの種類のファイルはここには表示できないため、内容を16進数で表示しています。";
    if (resource.has_program)
        facts += "ファイル一覧でダブルクリックすると、関連付けられたプログラムで開きます。";
    return facts;
}

}  // namespace qm
