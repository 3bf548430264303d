#include "previews/render/SourceHighlight.h"

#include "base/GHandles.h"
#include "previews/PageHtml.h"

#include <gtksourceview/gtksource.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

namespace qm {
namespace {

// Lines are highlighted in chunks of about this many characters between looks at the clock.
constexpr std::size_t kChunkChars = 256;
// The engine is given a long line in pieces of at most this many characters: its cost on a line
// grows with the square of the line's length.
constexpr std::size_t kEnginePieceChars = 256;

// The look of the tags at a place in the text, as a style attribute; empty when plain.
std::string style_of(GSList* tags) {
    const TagLook look = look_of_tags(tags);
    std::string css;
    if (look.coloured) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", static_cast<int>(look.red * 255 + 0.5),
                      static_cast<int>(look.green * 255 + 0.5),
                      static_cast<int>(look.blue * 255 + 0.5));
        css += std::string("color:") + hex + ";";
    }
    if (look.bold) css += "font-weight:bold;";
    if (look.italic) css += "font-style:italic;";
    return css;
}

void add_run(std::string& line, std::string_view text, const std::string& style) {
    if (text.empty()) return;
    if (style.empty()) {
        line += escape_html(std::string(text));
    } else {
        line += "<span style=\"" + style + "\">" + escape_html(std::string(text)) + "</span>";
    }
}

// A language's compiled definitions live as long as a buffer uses them: one empty buffer is
// kept per language so that each file does not read and compile them again (some 20 ms).
void keep_definitions(GtkSourceLanguage* language) {
    static auto* kept = new std::map<GtkSourceLanguage*, GObjectRef<GtkSourceBuffer>>;
    GObjectRef<GtkSourceBuffer>& buffer = (*kept)[language];
    if (buffer) return;
    buffer = GObjectRef<GtkSourceBuffer>::adopt(gtk_source_buffer_new_with_language(language));
}

// A buffer done with is emptied from its end a slice at a time before it goes: letting a
// coloured buffer go at once takes its engine tens of milliseconds, removing every tag.
struct RetiredBuffers {
    std::mutex lock;
    std::vector<GObjectRef<GtkSourceBuffer>> buffers;
    bool emptying = false;
};

RetiredBuffers& retired() {
    static auto* buffers = new RetiredBuffers;
    return *buffers;
}

gboolean empty_retired(gpointer) {
    const std::int64_t deadline = g_get_monotonic_time() + 4'000;
    RetiredBuffers& all = retired();
    std::unique_lock hold(all.lock);
    while (!all.buffers.empty() && g_get_monotonic_time() < deadline) {
        GtkTextBuffer* buffer = GTK_TEXT_BUFFER(all.buffers.back().get());
        const int lines = gtk_text_buffer_get_line_count(buffer);
        if (lines <= 1 && gtk_text_buffer_get_char_count(buffer) == 0) {
            auto last = std::move(all.buffers.back());
            all.buffers.pop_back();
            continue;
        }
        GtkTextIter from, to;
        gtk_text_buffer_get_iter_at_line(buffer, &from, std::max(0, lines - 16));
        gtk_text_buffer_get_end_iter(buffer, &to);
        gtk_text_buffer_delete(buffer, &from, &to);
    }
    all.emptying = !all.buffers.empty();
    return all.emptying ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void retire(GObjectRef<GtkSourceBuffer> buffer) {
    if (!buffer) return;
    RetiredBuffers& all = retired();
    std::unique_lock hold(all.lock);
    all.buffers.push_back(std::move(buffer));
    if (!std::exchange(all.emptying, true))
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, empty_retired, nullptr, nullptr);
}

GtkSourceLanguage* language_for(const std::string& path, const std::string& mime_type) {
    GCharPtr name(g_path_get_basename(path.c_str()));
    GCharPtr type(mime_type.empty() ? nullptr : g_content_type_from_mime_type(mime_type.c_str()));
    return gtk_source_language_manager_guess_language(gtk_source_language_manager_get_default(),
                                                      name.get(), type.get());
}

}  // namespace

TagLook look_of_tags(GSList* tags) {
    TagLook look;
    for (GSList* item = tags; item; item = item->next) {
        GtkTextTag* tag = GTK_TEXT_TAG(item->data);
        gboolean colour_set = FALSE, weight_set = FALSE, style_set = FALSE;
        g_object_get(tag, "foreground-set", &colour_set, "weight-set", &weight_set, "style-set",
                     &style_set, nullptr);
        if (colour_set) {
            GdkRGBA* colour = nullptr;
            g_object_get(tag, "foreground-rgba", &colour, nullptr);
            if (colour) {
                look.coloured = true;
                look.red = colour->red;
                look.green = colour->green;
                look.blue = colour->blue;
                gdk_rgba_free(colour);
            }
        }
        if (weight_set) {
            int weight = 0;
            g_object_get(tag, "weight", &weight, nullptr);
            look.bold = weight >= PANGO_WEIGHT_BOLD;
        }
        if (style_set) {
            PangoStyle style = PANGO_STYLE_NORMAL;
            g_object_get(tag, "style", &style, nullptr);
            look.italic = style != PANGO_STYLE_NORMAL;
        }
    }
    return look;
}

struct CodeColouring::State {
    // A piece of a line as the engine has it, a line of its buffer.
    struct Piece {
        std::size_t start = 0, bytes = 0;  // in the text
        int offset = 0, chars = 0;         // in the buffer
    };
    struct Line {
        std::size_t start = 0, length = 0;  // in the text, in bytes, without its line end
        std::size_t first = 0, end = 0;     // its pieces
        std::size_t chars = 0;              // coloured
    };
    std::string text;
    std::vector<Line> lines;
    std::vector<Piece> pieces;
    std::vector<std::string> out;
    GtkSourceLanguage* language = nullptr;  // none: the lines are only escaped
    GObjectRef<GtkSourceBuffer> buffer;
    int buffer_chars = 0;
    std::map<std::vector<GtkTextTag*>, std::string> styles;
    std::size_t next = 0;   // the first line not yet coloured
    std::size_t given = 0;  // the first piece not yet given to the engine

    // Cuts the line's coloured part into pieces of a bounded length, each after a break in the
    // code where one is near, so that a token is seldom cut.
    void cut(Line& line) {
        const char* at = text.data() + line.start;
        const char* end = at + line.length;
        line.first = pieces.size();
        while (at < end && line.chars < kColouredLineChars) {
            const char* piece = at;
            const char* lastBreak = nullptr;
            int chars = 0, breakChars = 0;
            while (at < end && chars < static_cast<int>(kEnginePieceChars) &&
                   line.chars + static_cast<std::size_t>(chars) < kColouredLineChars) {
                const char c = *at;
                at = std::min<const char*>(g_utf8_next_char(at), end);
                ++chars;
                if (c == ' ' || c == ';' || c == ',' || c == '{' || c == '}' || c == '\t') {
                    lastBreak = at;
                    breakChars = chars;
                }
            }
            if (at < end && lastBreak && breakChars > chars / 2) {
                at = lastBreak;
                chars = breakChars;
            }
            pieces.push_back({static_cast<std::size_t>(piece - text.data()),
                              static_cast<std::size_t>(at - piece), 0, chars});
            line.chars += static_cast<std::size_t>(chars);
        }
        line.end = pieces.size();
    }

    // Gives the engine pieces [from, to), each as a line of its buffer; a NUL, which the buffer
    // refuses, as a space.
    bool give(std::size_t from, std::size_t to) {
        std::string added;
        for (std::size_t p = from; p < to; ++p) {
            pieces[p].offset = buffer_chars;
            buffer_chars += pieces[p].chars + 1;
            added.append(text, pieces[p].start, pieces[p].bytes);
            added += '\n';
        }
        std::replace(added.begin(), added.end(), '\0', ' ');
        if (!g_utf8_validate(added.data(), static_cast<gssize>(added.size()), nullptr))
            return false;
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(GTK_TEXT_BUFFER(buffer.get()), &end);
        gtk_text_buffer_insert(GTK_TEXT_BUFFER(buffer.get()), &end, added.data(),
                               static_cast<int>(added.size()));
        return true;
    }

    // The look of a set of tags, lowest priority first.
    const std::string& style_of_set(const std::vector<GtkTextTag*>& tags) {
        auto found = styles.find(tags);
        if (found == styles.end()) {
            GSList* list = nullptr;
            for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag)
                list = g_slist_prepend(list, *tag);
            found = styles.emplace(tags, style_of(list)).first;
            g_slist_free(list);
        }
        return found->second;
    }

    // The line as HTML: the runs of its coloured pieces, walked toggle by toggle from where the
    // last one ended, and the rest plain.
    std::string colour(const Line& line) {
        std::string html;
        std::size_t at_byte = line.start;
        GtkTextBuffer* plain = buffer ? GTK_TEXT_BUFFER(buffer.get()) : nullptr;
        for (std::size_t p = plain ? line.first : line.end; p < line.end; ++p) {
            const std::size_t pieceEnd = at_byte + pieces[p].bytes;
            GtkTextIter at, end;
            gtk_text_buffer_get_iter_at_offset(plain, &at, pieces[p].offset);
            gtk_text_buffer_get_iter_at_offset(plain, &end, pieces[p].offset + pieces[p].chars);
            // The tags in force are read once at the piece's start and then kept up toggle by
            // toggle: reading them at each place walks the line from its start again.
            std::vector<GtkTextTag*> tags;
            GSList* start = gtk_text_iter_get_tags(&at);
            for (GSList* item = start; item; item = item->next)
                tags.push_back(GTK_TEXT_TAG(item->data));
            g_slist_free(start);
            while (gtk_text_iter_compare(&at, &end) < 0) {
                GtkTextIter after = at;
                if (!gtk_text_iter_forward_to_tag_toggle(&after, nullptr) ||
                    gtk_text_iter_compare(&after, &end) > 0)
                    after = end;
                // The run's bytes are the text's own: only its length comes from the buffer.
                GCharPtr run(gtk_text_iter_get_slice(&at, &after));
                const std::size_t bytes =
                    std::min(std::char_traits<char>::length(run.get()), pieceEnd - at_byte);
                add_run(html, std::string_view(text).substr(at_byte, bytes), style_of_set(tags));
                at_byte += bytes;
                at = after;
                if (gtk_text_iter_compare(&at, &end) >= 0) break;
                GSList* off = gtk_text_iter_get_toggled_tags(&at, FALSE);
                for (GSList* item = off; item; item = item->next)
                    std::erase(tags, GTK_TEXT_TAG(item->data));
                g_slist_free(off);
                GSList* on = gtk_text_iter_get_toggled_tags(&at, TRUE);
                for (GSList* item = on; item; item = item->next)
                    tags.push_back(GTK_TEXT_TAG(item->data));
                g_slist_free(on);
                std::sort(tags.begin(), tags.end(), [](GtkTextTag* a, GtkTextTag* b) {
                    return gtk_text_tag_get_priority(a) < gtk_text_tag_get_priority(b);
                });
            }
            at_byte = pieceEnd;
        }
        add_run(html, std::string_view(text).substr(at_byte, line.start + line.length - at_byte),
                {});
        return html;
    }
};

CodeColouring::CodeColouring(std::string text, const std::string& path,
                             const std::string& mime_type)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.text = std::move(text);
    for (std::size_t from = 0;;) {
        const std::size_t end = s.text.find('\n', from);
        s.lines.push_back({from, (end == std::string::npos ? s.text.size() : end) - from});
        if (end == std::string::npos) break;
        from = end + 1;
    }
    if (s.lines.size() > 1 && s.lines.back().length == 0) s.lines.pop_back();
    s.out.resize(s.lines.size());
    s.language = language_for(path, mime_type);
    if (s.language)
        for (State::Line& line : s.lines) s.cut(line);
}

CodeColouring::~CodeColouring() { retire(std::move(state_->buffer)); }

bool CodeColouring::advance(std::int64_t deadline) {
    State& s = *state_;
    if (s.language && !s.buffer) {
        s.buffer = GObjectRef<GtkSourceBuffer>::adopt(gtk_source_buffer_new(nullptr));
        keep_definitions(s.language);
        gtk_source_buffer_set_language(s.buffer.get(), s.language);
        GtkSourceStyleScheme* scheme = gtk_source_style_scheme_manager_get_scheme(
            gtk_source_style_scheme_manager_get_default(), "tango");
        if (scheme) gtk_source_buffer_set_style_scheme(s.buffer.get(), scheme);
    }
    while (s.next < s.lines.size()) {
        // A chunk of pieces, whole lines or not, then the lines whose pieces are all done.
        std::size_t last = s.given, chars = 0;
        while (last < s.pieces.size() &&
               (last == s.given || chars + s.pieces[last].chars < kChunkChars))
            chars += static_cast<std::size_t>(s.pieces[last++].chars) + 1;
        if (s.buffer && last > s.given) {
            if (s.give(s.given, last)) {
                // The engine analyses up to the chunk's end from where it stopped, never again.
                GtkTextBuffer* plain = GTK_TEXT_BUFFER(s.buffer.get());
                GtkTextIter from, to;
                gtk_text_buffer_get_iter_at_offset(plain, &from, s.pieces[s.given].offset);
                gtk_text_buffer_get_end_iter(plain, &to);
                gtk_source_buffer_ensure_highlight(s.buffer.get(), &from, &to);
            } else {
                retire(std::move(s.buffer));  // not text the engine takes: left plain
            }
        }
        s.given = last;
        while (s.next < s.lines.size() && (!s.buffer || s.lines[s.next].end <= s.given)) {
            s.out[s.next] = s.colour(s.lines[s.next]);
            ++s.next;
        }
        if (g_get_monotonic_time() >= deadline) break;
    }
    if (done()) retire(std::move(s.buffer));
    return done();
}

bool CodeColouring::done() const { return state_->next >= state_->lines.size(); }

std::size_t CodeColouring::coloured_chars() const {
    std::size_t chars = 0;
    for (const State::Piece& piece : state_->pieces) chars += static_cast<std::size_t>(piece.chars);
    return chars;
}

std::vector<std::string> CodeColouring::take_lines() { return std::move(state_->out); }

std::vector<std::string> highlighted_lines(const std::string& text, const std::string& path,
                                           const std::string& mime_type) {
    CodeColouring colouring(text, path, mime_type);
    while (!colouring.advance(std::numeric_limits<std::int64_t>::max())) {
    }
    return colouring.take_lines();
}

}  // namespace qm
