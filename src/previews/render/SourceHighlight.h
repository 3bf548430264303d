#pragma once
// Source code coloured by GtkSourceView's language definitions, the ones the desktop's editors
// use, so a file reads here as it does in them.

#include <string>
#include <vector>

namespace qm {

// The text's lines as HTML: escaped, with spans coloured after the language found from the
// file's name and MIME type. Without a known language the lines are only escaped.
std::vector<std::string> highlighted_lines(const std::string& text, const std::string& path,
                                           const std::string& mime_type);

}  // namespace qm
