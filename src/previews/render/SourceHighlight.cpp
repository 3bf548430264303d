#include "previews/render/SourceHighlight.h"

#include "base/GHandles.h"
#include "previews/PageHtml.h"

#include <gtksourceview/gtksource.h>

#include <algorithm>
#include <cstdio>

namespace qm {
namespace {

// The look of the tags at a place in the text, as a style attribute; empty when plain.
std::string style_at(const GtkTextIter* at) {
    GSList* tags = gtk_text_iter_get_tags(at);
    GdkRGBA* colour = nullptr;
    bool bold = false, italic = false;
    // The list runs from the lowest priority up, so the last tag that sets a property wins.
    for (GSList* item = tags; item; item = item->next) {
        GtkTextTag* tag = GTK_TEXT_TAG(item->data);
        gboolean colourSet = FALSE, weightSet = FALSE, styleSet = FALSE;
        g_object_get(tag, "foreground-set", &colourSet, "weight-set", &weightSet, "style-set",
                     &styleSet, nullptr);
        if (colourSet) {
            if (colour) gdk_rgba_free(colour);
            g_object_get(tag, "foreground-rgba", &colour, nullptr);
        }
        if (weightSet) {
            int weight = 0;
            g_object_get(tag, "weight", &weight, nullptr);
            bold = weight >= PANGO_WEIGHT_BOLD;
        }
        if (styleSet) {
            PangoStyle style = PANGO_STYLE_NORMAL;
            g_object_get(tag, "style", &style, nullptr);
            italic = style != PANGO_STYLE_NORMAL;
        }
    }
    g_slist_free(tags);
    std::string css;
    if (colour) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", static_cast<int>(colour->red * 255 + 0.5),
                      static_cast<int>(colour->green * 255 + 0.5),
                      static_cast<int>(colour->blue * 255 + 0.5));
        css += std::string("color:") + hex + ";";
        gdk_rgba_free(colour);
    }
    if (bold) css += "font-weight:bold;";
    if (italic) css += "font-style:italic;";
    return css;
}

// Adds a run of text in one style, spans closed at each line end so that lines stand alone.
void add_run(std::vector<std::string>& lines, const std::string& text, const std::string& style) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = text.find('\n', from);
        const std::string piece = text.substr(from, end == std::string::npos ? end : end - from);
        if (!piece.empty()) {
            if (style.empty()) {
                lines.back() += escape_html(piece);
            } else {
                lines.back() += "<span style=\"" + style + "\">" + escape_html(piece) + "</span>";
            }
        }
        if (end == std::string::npos) return;
        lines.emplace_back();
        from = end + 1;
    }
}

// GtkSourceView's time for a line grows with the square of its length (16 KB of minified script
// take 3 s here) and it gives up with a CRITICAL past 2 s: text with a longer line is left plain.
constexpr std::size_t kColouredLineBytes = 4096;

bool has_long_line(const std::string& text) {
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        if (end - from > kColouredLineBytes) return true;
        from = end + 1;
    }
    return false;
}

}  // namespace

std::vector<std::string> highlighted_lines(const std::string& text, const std::string& path,
                                           const std::string& mime_type) {
    std::vector<std::string> lines(1);
    GtkSourceLanguageManager* languages = gtk_source_language_manager_get_default();
    GCharPtr name(g_path_get_basename(path.c_str()));
    GCharPtr type(mime_type.empty() ? nullptr : g_content_type_from_mime_type(mime_type.c_str()));
    GtkSourceLanguage* language =
        gtk_source_language_manager_guess_language(languages, name.get(), type.get());
    if (!language || has_long_line(text)) {
        add_run(lines, text, {});
    } else {
        auto buffer = GObjectRef<GtkSourceBuffer>::adopt(gtk_source_buffer_new(nullptr));
        gtk_source_buffer_set_language(buffer.get(), language);
        GtkSourceStyleScheme* scheme = gtk_source_style_scheme_manager_get_scheme(
            gtk_source_style_scheme_manager_get_default(), "tango");
        if (scheme) gtk_source_buffer_set_style_scheme(buffer.get(), scheme);
        GtkTextBuffer* plain = GTK_TEXT_BUFFER(buffer.get());
        gtk_text_buffer_set_text(plain, text.data(), static_cast<int>(text.size()));
        GtkTextIter at, end;
        gtk_text_buffer_get_bounds(plain, &at, &end);
        gtk_source_buffer_ensure_highlight(buffer.get(), &at, &end);
        while (!gtk_text_iter_is_end(&at)) {
            GtkTextIter next = at;
            gtk_text_iter_forward_to_tag_toggle(&next, nullptr);
            GCharPtr run(gtk_text_iter_get_slice(&at, &next));
            add_run(lines, run.get(), style_at(&at));
            at = next;
        }
    }
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace qm
