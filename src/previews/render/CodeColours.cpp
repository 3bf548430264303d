/*
 * Colours lines of source text by running them through a GtkSourceView buffer and reading back the
 * tags it sets. The constructor picks a language from the file's name and type, and creates the
 * buffer only if one is found; without it, colour() gives each line an empty list. Each call to
 * colour() replaces the buffer's text, so nothing carries over from the call before.
 */
#include "previews/render/CodeColours.h"

#include "base/GHandles.h"
#include "previews/render/SourceHighlight.h"

#include <gtksourceview/gtksource.h>

namespace qm {
namespace {

constexpr std::size_t kColouredLineBytes = 4096;

// The look that the tags at `at` give together.
ColourRun look_at(const GtkTextIter* at) {
    // The list is the caller's to free, but the tags in it still belong to the buffer.
    GSList* tags = gtk_text_iter_get_tags(at);
    const TagLook look = look_of_tags(tags);
    g_slist_free(tags);
    ColourRun run;
    run.coloured = look.coloured;
    run.red = look.red;
    run.green = look.green;
    run.blue = look.blue;
    run.bold = look.bold;
    run.italic = look.italic;
    return run;
}

}  // namespace

struct CodeColours::Buffer {
    GObjectRef<GtkSourceBuffer> source;
};

CodeColours::CodeColours(const std::string& path, const std::string& mime_type) {
    GCharPtr name(g_path_get_basename(path.c_str()));
    // With no MIME type the guess rests on the file name alone.
    GCharPtr type(mime_type.empty() ? nullptr : g_content_type_from_mime_type(mime_type.c_str()));
    GtkSourceLanguage* language = gtk_source_language_manager_guess_language(
        gtk_source_language_manager_get_default(), name.get(), type.get());
    if (!language) return;
    buffer_ = std::make_unique<Buffer>();
    buffer_->source = GObjectRef<GtkSourceBuffer>::adopt(gtk_source_buffer_new(nullptr));
    gtk_source_buffer_set_language(buffer_->source.get(), language);
    // The scheme of the code pages, so that both views of a file agree.
    if (GtkSourceStyleScheme* scheme = gtk_source_style_scheme_manager_get_scheme(
            gtk_source_style_scheme_manager_get_default(), "tango"))
        gtk_source_buffer_set_style_scheme(buffer_->source.get(), scheme);
}

CodeColours::~CodeColours() = default;

bool CodeColours::knows_language() const { return static_cast<bool>(buffer_); }

std::vector<std::vector<ColourRun>> CodeColours::colour(const std::vector<std::string>& lines) {
    std::vector<std::vector<ColourRun>> runs(lines.size());
    if (!buffer_) return runs;
    std::string text;
    for (const std::string& line : lines) {
        // The buffer holds UTF-8 only; a damaged line stays plain, and so does a very long one:
        // GtkSourceView's time grows with the square of a line's length (16 KB take seconds).
        const bool plain = line.size() > kColouredLineBytes ||
                           !g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr);
        // A skipped line still adds its line break, so buffer line i stays lines[i]. This needs
        // elements with no line break inside them.
        text += plain ? std::string() : line;
        text += '\n';
    }
    GtkTextBuffer* plain = GTK_TEXT_BUFFER(buffer_->source.get());
    gtk_text_buffer_set_text(plain, text.data(), static_cast<int>(text.size()));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(plain, &start, &end);
    // Highlighting otherwise runs later from the main loop, and the walk below would find no tags
    // yet.
    gtk_source_buffer_ensure_highlight(buffer_->source.get(), &start, &end);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        GtkTextIter at, line_end;
        gtk_text_buffer_get_iter_at_line(plain, &at, static_cast<int>(i));
        line_end = at;
        // From a line's end, forward_to_line_end would jump to the end of the next line, so an
        // empty line must not make the call.
        if (!gtk_text_iter_ends_line(&line_end)) gtk_text_iter_forward_to_line_end(&line_end);
        while (gtk_text_iter_compare(&at, &line_end) < 0) {
            // In "int x;" with a tag on "int", the first step goes from 0 to 3. The next toggle
            // lies past the line, so it is cut to the line's end, giving 3 to 6, which is dropped
            // if it has no look.
            GtkTextIter next = at;
            gtk_text_iter_forward_to_tag_toggle(&next, nullptr);
            if (gtk_text_iter_compare(&next, &line_end) > 0) next = line_end;
            ColourRun run = look_at(&at);
            run.start = static_cast<std::size_t>(gtk_text_iter_get_line_index(&at));
            // Offsets are bytes, not characters. The last run takes the string's own size because
            // GTK ends a line before a "\r\n", while the string still counts its "\r".
            run.end = gtk_text_iter_equal(&next, &line_end)
                          ? lines[i].size()
                          : static_cast<std::size_t>(gtk_text_iter_get_line_index(&next));
            if (run.coloured || run.bold || run.italic) runs[i].push_back(run);
            at = next;
        }
    }
    return runs;
}

}  // namespace qm
