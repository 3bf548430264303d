#pragma once
// The colours of a few lines of code, as GtkSourceView's language definitions give them, for
// views that draw the text themselves: each window of lines is coloured as it comes on screen.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qm {

struct ColourRun {
    std::size_t start = 0, end = 0;  // bytes of the line
    double red = 0, green = 0, blue = 0;
    bool coloured = false;
    bool bold = false, italic = false;
};

class CodeColours {
public:
    // The language is found from the file's name and MIME type (may be empty).
    CodeColours(const std::string& path, const std::string& mime_type);
    ~CodeColours();
    CodeColours(const CodeColours&) = delete;
    CodeColours& operator=(const CodeColours&) = delete;

    bool knows_language() const;
    // One list of runs for each line; a line that starts inside a comment or string begun
    // above the window is coloured as if it started the text.
    std::vector<std::vector<ColourRun>> colour(const std::vector<std::string>& lines);

private:
    struct Buffer;
    std::unique_ptr<Buffer> buffer_;
};

}  // namespace qm
