#pragma once
// The fenced code of a Markdown note coloured as the code pages are, after the language named on
// its fence, through the same GtkSourceView colouring (SourceHighlight.h). On the main thread,
// a few blocks at a time, so that no one dispatch of the main loop runs long.

#include "base/GHandles.h"
#include "previews/markdown/MarkdownNote.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace qm {

// The file name and MIME type by which GtkSourceView knows the language named on a fence ("js",
// "javascript", "c++", "Python", "sh"); false for a language it has no definition of.
bool fence_language_file(const std::string& fence, std::string& name, std::string& mime_type);

// Colours the blocks of one page in turn, each replaced by its coloured lines; a block of a
// language not known stays as it is.
class FencedCodeColouring {
public:
    FencedCodeColouring(std::string page, std::vector<FencedCode> code);
    ~FencedCodeColouring();
    FencedCodeColouring(const FencedCodeColouring&) = delete;
    FencedCodeColouring& operator=(const FencedCodeColouring&) = delete;

    // Colours blocks for about `budget` (at least one block); true once every block is done.
    bool colour_for(std::chrono::milliseconds budget);
    // The page, once done.
    std::string take_page();

private:
    std::string page_, out_;
    std::vector<FencedCode> code_;
    std::size_t next_ = 0, from_ = 0;
    // GtkSourceView compiles a language's definitions for every buffer unless one of that
    // language lives on: one is kept per language while the page is coloured.
    std::map<std::string, GObjectRef<GObject>> kept_;
};

}  // namespace qm
