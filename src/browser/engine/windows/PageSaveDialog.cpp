/*
 * Asks for a path and a save form in one modal file chooser. For a page the file filter doubles as
 * the choice of form: changing it rewrites the extension of the offered name, and the filter in
 * place on acceptance decides the mode. Other documents get a filter built from their own
 * extension and are saved as a copy whichever filter is chosen.
 */
#include "browser/engine/windows/PageSaveDialog.h"

#include "widgets/Modal.h"

#include <gtkmm/filechooserdialog.h>
#include <gtkmm/filefilter.h>

namespace qm {
namespace {

constexpr const char* kArchiveExtension = ".mht";
constexpr const char* kHtmlExtension = ".html";

Glib::RefPtr<Gtk::FileFilter> filter(const char* name,
                                     std::initializer_list<const char*> patterns) {
    auto filter = Gtk::FileFilter::create();
    filter->set_name(name);
    for (const char* pattern : patterns) filter->add_pattern(pattern);
    return filter;
}

// Keeps the offered name's extension in step with the chosen form.
void swap_extension(Gtk::FileChooserDialog& dialog, const std::string& extension) {
    std::string name = dialog.get_current_name();
    // "page.mht" is cut to "page" and becomes "page.html". A dot in first place is part of the
    // name, so ".notes" becomes ".notes.html".
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    dialog.set_current_name(name + extension);
}

// ".png" of "logo.png"; empty for a name without one, or one that only starts with a dot.
std::string own_extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

}  // namespace

std::optional<PageSaveChoice> ask_where_to_save_page(Gtk::Window* parent, const SaveOffer& offer,
                                                     const std::string& typeName) {
    Gtk::FileChooserDialog dialog("名前を付けて保存", Gtk::FILE_CHOOSER_ACTION_SAVE);
    dialog.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    dialog.add_button("保存", Gtk::RESPONSE_ACCEPT);
    dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    dialog.set_do_overwrite_confirmation(true);
    if (!offer.folder.empty()) dialog.set_current_folder(offer.folder);

    auto archive = filter("Webアーカイブ (MHTML)", {"*.mht", "*.mhtml"});
    auto html = filter("HTML のみ", {"*.html", "*.htm"});
    if (offer.page_forms) {
        dialog.add_filter(archive);
        dialog.add_filter(html);
        // Set before the handler below is connected, so this first choice does not rewrite the
        // name.
        dialog.set_filter(archive);
        dialog.property_filter().signal_changed().connect([&] {
            swap_extension(dialog,
                           dialog.get_filter() == html ? kHtmlExtension : kArchiveExtension);
        });
    } else {
        const std::string extension = own_extension(offer.name);
        // "logo.png" gives "*.png"; a name without an extension gives "*", which matches every
        // file.
        const std::string pattern = "*" + extension;
        auto own = filter(typeName.c_str(), {pattern.c_str()});
        dialog.add_filter(own);
        dialog.add_filter(filter("すべてのファイル", {"*"}));
        dialog.set_filter(own);
    }
    dialog.set_current_name(offer.name);

    // The filter handler refers to locals of this function, which stay in place while run_modal
    // waits for the answer.
    if (run_modal(dialog, parent) != Gtk::RESPONSE_ACCEPT) return std::nullopt;
    PageSaveMode mode = !offer.page_forms             ? PageSaveMode::Copy
                        : dialog.get_filter() == html ? PageSaveMode::HtmlOnly
                                                      : PageSaveMode::Mhtml;
    return PageSaveChoice{dialog.get_filename(), mode};
}

}  // namespace qm
