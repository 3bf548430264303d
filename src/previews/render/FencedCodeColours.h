#pragma once
// The fenced code of a Markdown note coloured as the code pages are, after the language named on
// its fence, through the same GtkSourceView colouring (SourceHighlight.h). On the main thread.

#include "previews/MarkdownNote.h"

#include <string>
#include <vector>

namespace qm {

// The file name and MIME type by which GtkSourceView knows the language named on a fence ("js",
// "javascript", "c++", "Python", "sh"); false for a language it has no definition of.
bool fence_language_file(const std::string& fence, std::string& name, std::string& mime_type);

// Replaces each block's escaped text in `page` by its coloured lines; a block of a language not
// known stays as it is.
void colour_fenced_code(std::string& page, const std::vector<FencedCode>& code);

}  // namespace qm
