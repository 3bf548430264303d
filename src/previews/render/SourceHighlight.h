#pragma once
// Source code coloured by GtkSourceView's language definitions, the ones the desktop's editors
// use, so a file reads here as it does in them.
//
// On the main thread only: GtkSourceView's highlighting engine schedules idle callbacks of its
// own on the default main context, which would touch a buffer made on another thread while
// that thread works on it. The cost is bounded instead, and CodeColouring spreads it over slices.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

// A line is coloured up to this many characters and shown plain past them, so that a minified
// script, one line of megabytes, costs no more than a page of code.
constexpr std::size_t kColouredLineChars = 3000;

// How GtkSourceView's tags at one place of a text look together: `tags` is the list of
// GtkTextTag there, lowest priority first, so the last one that sets a property wins it.
struct TagLook {
    bool coloured = false;
    double red = 0, green = 0, blue = 0;
    bool bold = false, italic = false;
};
TagLook look_of_tags(GSList* tags);

// The text's lines as HTML: escaped, with spans coloured after the language found from the
// file's name and MIME type. Without a known language the lines are only escaped.
std::vector<std::string> highlighted_lines(const std::string& text, const std::string& path,
                                           const std::string& mime_type);

// The colouring of one text, done a slice at a time so that no slice holds the main loop long.
class CodeColouring {
public:
    CodeColouring(std::string text, const std::string& path, const std::string& mime_type);
    ~CodeColouring();
    CodeColouring(const CodeColouring&) = delete;
    CodeColouring& operator=(const CodeColouring&) = delete;

    // Colours lines until `deadline` (g_get_monotonic_time) is passed, at least one chunk of them;
    // true once every line is done.
    bool advance(std::int64_t deadline);
    bool done() const;
    // How many characters the engine is to colour, what its cost follows.
    std::size_t coloured_chars() const;
    // The lines as highlighted_lines gives them, once done.
    std::vector<std::string> take_lines();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qm
