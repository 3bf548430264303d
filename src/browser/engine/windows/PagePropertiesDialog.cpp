/*
 * Shows a page's facts in a modal box of caption and value rows, and gathers the file facts that
 * can go into them. The constructor builds the rows once from the PageProperties it is given, so
 * later changes to that object do not appear. read_file_dates fills the same structure from disk
 * and therefore has to run before the dialog is constructed. A date or size left unset is shown as
 * unknown.
 */
#include "browser/engine/windows/PagePropertiesDialog.h"

#include "base/GHandles.h"
#include "base/Text.h"

#include <gio/gio.h>
#include <glibmm/datetime.h>
#include <gtkmm/label.h>

namespace qm {
namespace {

// An unset time gives the word for unknown, while a set value of 0 is a real time, the start of
// 1970 in UTC, shown in local time.
std::string format_time(const std::optional<std::int64_t>& seconds) {
    if (!seconds) return "不明";
    return Glib::DateTime::create_now_local(*seconds).format("%Y年%m月%d日 %H:%M:%S");
}

// shown names need valid UTF-8; a path's own bytes may not be.
std::string displayable(const std::string& text) {
    // The length is passed, so the check covers the whole string and also rejects an embedded zero
    // byte.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    return display_file_name(text);
}

}  // namespace

PagePropertiesDialog::PagePropertiesDialog(Gtk::Window* parent, const PageProperties& page)
    : Gtk::Dialog("プロパティ") {
    if (parent) set_transient_for(*parent);
    set_modal(true);
    set_resizable(false);
    add_button("OK", Gtk::RESPONSE_OK);
    // The OK button and the window's frame both arrive here as a response. The dialog is just
    // hidden; destroying it is left to its owner.
    signal_response().connect([this](int) { hide(); });

    grid_.set_row_spacing(6);
    grid_.set_column_spacing(12);
    grid_.set_border_width(12);
    add_row("タイトル:", page.title.empty() ? "(なし)" : page.title);
    add_row("アドレス:", page.address);
    add_row("種類:", page.type.empty() ? "不明" : page.type);
    add_row("サイズ:", page.size ? format_byte_count(*page.size) : "不明");
    if (page.local_file) {
        add_row("作成日時:", format_time(page.created));
        add_row("更新日時:", format_time(page.modified));
    }
    get_content_area()->pack_start(grid_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
}

void PagePropertiesDialog::add_row(const char* caption, const std::string& value) {
    auto* name = Gtk::manage(new Gtk::Label(caption));
    name->set_xalign(0.0f);
    name->set_valign(Gtk::ALIGN_START);
    auto* text = Gtk::manage(new Gtk::Label(displayable(value)));
    text->set_xalign(0.0f);
    text->set_selectable(true);
    text->set_line_wrap(true);
    text->set_line_wrap_mode(Pango::WRAP_CHAR);
    text->set_max_width_chars(60);
    grid_.attach(*name, 0, rows_);
    grid_.attach(*text, 1, rows_);
    ++rows_;
}

void read_file_dates(const std::string& path, PageProperties& properties, bool type_and_size) {
    auto file = GObjectRef<GFile>::adopt(g_file_new_for_path(path.c_str()));
    auto info = GObjectRef<GFileInfo>::adopt(
        g_file_query_info(file.get(),
                          G_FILE_ATTRIBUTE_TIME_CREATED "," G_FILE_ATTRIBUTE_TIME_MODIFIED
                                                        "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
                                                        "," G_FILE_ATTRIBUTE_STANDARD_SIZE,
                          G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    // When the query fails, properties keeps whatever it held before the call.
    if (!info) return;
    if (type_and_size) {
        if (const char* type = g_file_info_get_content_type(info.get())) {
            GCharPtr mime(g_content_type_get_mime_type(type));
            // Without a MIME name for the content type, the content type itself is used.
            properties.type = mime ? mime.get() : type;
        }
        if (g_file_info_has_attribute(info.get(), G_FILE_ATTRIBUTE_STANDARD_SIZE))
            properties.size = static_cast<std::uint64_t>(g_file_info_get_size(info.get()));
    }
    // Not every file system records a creation time. Testing for the attribute leaves created
    // unset instead of turning a missing value into 0, which would show as 1970.
    if (g_file_info_has_attribute(info.get(), G_FILE_ATTRIBUTE_TIME_CREATED)) {
        properties.created = static_cast<std::int64_t>(
            g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_TIME_CREATED));
    }
    if (g_file_info_has_attribute(info.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED)) {
        properties.modified = static_cast<std::int64_t>(
            g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_TIME_MODIFIED));
    }
}

}  // namespace qm
