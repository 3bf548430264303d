#pragma once
// Which page shows a local file in the browser pane: the engine's own rendering, or a page the
// program makes from the file (text of any size, Markdown, code, JSON, tables, archive lists,
// a player for audio and video), and the building of that made page.

#include "previews/PicturePage.h"
#include "previews/PreviewPage.h"
#include "previews/documents/ArchiveListing.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qm {

enum class PreviewKind {
    engine,     // pages, pictures, PDF: the engine shows the file itself
    picture,    // a picture under a bar of its facts; an SVG's scripts never run there
    text,       // plain text and logs
    code,       // source code, highlighted
    markdown,   // rendered to HTML
    json,       // pretty-printed
    delimited,  // CSV and TSV as a table
    archive,    // the entries listed
    media,      // audio or video in a player, served to the engine (MediaServer.h)
    font,       // a specimen, drawn in the font's own faces (FontPage.h)
    document,   // office documents as their pages, through LibreOffice (DocumentConversion.h)
    book,       // an EPUB's contents and first chapter (BookPage.h)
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

// What a local address names, as far as choosing its page goes.
enum class FileType {
    other,    // nothing there, or a pipe, socket or device: the engine is left to it
    folder,   // listed on a made page of its own (FolderListingPage.h)
    regular,  // the only kind with a head to read: a pipe would hold the reading thread
};
FileType file_type(const std::string& path);

// How the pane shows a local file once the engine has told its type.
enum class PreviewRoute {
    engine,          // the engine shows the file itself
    folder_listing,  // the folder's entries on a made page
    made_page,       // a made page built from the file off the main thread
};

struct PreviewChoice {
    PreviewRoute route = PreviewRoute::engine;
    // For a made page, which: `engine` is the file's own page read in the encoding chosen for
    // it by hand and handed to the engine as UTF-8.
    PreviewKind kind = PreviewKind::engine;
    // The page may lead to the whole text ("すべて表示"), so a grant is made for it first.
    bool whole_text_grant = false;
};

// The page for the local file at `path` of `type`, which the engine gave as `mime_type`;
// `encoding_chosen` when an encoding was chosen by hand for it.
PreviewChoice choose_preview(FileType type, const std::string& path, const std::string& mime_type,
                             bool encoding_chosen);

// One made page of a file: what it is built from, and what building it gave.
struct MadePageBuild {
    std::string uri, path, mime_type, encoding;
    std::string whole_token;  // granted for "すべて表示" before the page is built
    std::string faces_token;  // granted for a font's faces before its page is built
    PreviewKind kind = PreviewKind::text;
    FileHead head;           // for code, coloured on the main thread a slice at a time
    std::uint64_t size = 0;  // for media, whose page is made on the main thread
    PictureFacts picture;    // for a picture, read from its header before the page is built
    std::string page;        // every other kind; for code, its lines still plain
    // Whether the page is still wanted: asked between the steps of the building and while an
    // archive is read, which may take long.
    std::function<bool()> cancelled;
    // Markdown's fenced code, coloured in the page on the main thread.
    std::vector<FencedCode> code;
    bool unwanted() const { return cancelled && cancelled(); }
};

// Builds the page of `build.kind` from the file; run off the main thread. A file that cannot be
// read becomes the page naming it (its kind then `archive`, without a listing). A cancelled
// build stops between its steps and leaves its page empty.
void build_made_page(MadePageBuild& build);

// The made page naming the local file at `path` as one that is not shown, with what is known
// of it: its type, its size, and for an archive its entries.
std::string unshown_local_file_page(const std::string& path, const std::string& mime_type,
                                    std::optional<ArchiveListing> archive = std::nullopt);

}  // namespace qm
