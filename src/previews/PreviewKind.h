#pragma once
// Which page shows a local file in the browser pane: the engine's own rendering, or a page the
// program makes from the file (text of any size, Markdown, code, JSON, tables, archive lists,
// a player for audio and video).

#include <optional>
#include <string>

namespace qm {

enum class PreviewKind {
    engine,     // pages, pictures, PDF: the engine shows the file itself
    picture,    // an SVG picture, shown as a picture so that its scripts never run
    text,       // plain text and logs
    code,       // source code, highlighted
    markdown,   // rendered to HTML
    json,       // pretty-printed
    delimited,  // CSV and TSV as a table
    archive,    // the entries listed
    media,      // audio or video in a player, served to the engine (MediaServer.h)
};

// How an audio or video file is handed to the engine's player.
struct MediaType {
    std::string content_type;  // what the engine's player knows it by: "audio/ogg"
    bool video = false;        // played in a video element, else in an audio one
};

// The media type of the local file at `path` of type `mime_type` (may be empty), for the formats
// the engine plays: WAV, MP3, Ogg Vorbis and Opus, FLAC, AAC, MP4 and WebM. Nothing for others.
std::optional<MediaType> media_type(const std::string& path, const std::string& mime_type);

// The page for the local file at `path`, whose type the engine gave as `mime_type` (may be
// empty). The file's name decides first, as the file list shows it; then its type.
PreviewKind preview_kind(const std::string& path, const std::string& mime_type);

}  // namespace qm
