#pragma once
// Which page shows a local file in the browser pane: the engine's own rendering, or a page the
// program makes from the file (text of any size, Markdown, code, JSON, tables, archive lists).

#include <string>

namespace qm {

enum class PreviewKind {
    engine,     // pages, pictures, PDF, media: the engine shows the file itself
    text,       // plain text and logs
    code,       // source code, highlighted
    markdown,   // rendered to HTML
    json,       // pretty-printed
    delimited,  // CSV and TSV as a table
    archive,    // the entries listed
};

// The page for the local file at `path`, whose type the engine gave as `mime_type` (may be
// empty). The file's name decides first, as the file list shows it; then its type.
PreviewKind preview_kind(const std::string& path, const std::string& mime_type);

}  // namespace qm
