/*
 * Decides how a file is previewed and builds the page when the program makes one itself. The name
 * is looked up first, and the MIME type counts only when the name settles nothing; choose_preview
 * turns the resulting kind into a route. build_made_page then fills the MadePageBuild it is
 * handed: kinds with readers of their own finish early, and the text-like ones share one read of
 * the file's head. A failure in a builder arrives as an exception and ends in a page that
 * describes the file instead of showing it.
 */
#include "previews/PreviewKind.h"

#include "base/FileSystem.h"
#include "base/GHandles.h"
#include "previews/EmptyFilePage.h"
#include "previews/UnshownFilePage.h"
#include "previews/documents/ArchiveListing.h"
#include "previews/documents/BookPage.h"
#include "previews/fonts/FontPage.h"
#include "previews/text/DelimiterFinder.h"
#include "previews/text/TextDecoding.h"

#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

namespace qm {
namespace {

// Suffixes are compared with what lower_base_name returns, so they must be written in lower case;
// a whole file name is written with a leading slash.
struct NamedKind {
    std::string_view suffix;  // of the lower-case name: an extension with its dot, or a name
    PreviewKind kind;
};

// The order of entries does not matter, as preview_kind takes the longest suffix that matches. An
// entry here also beats the MIME type: a ".ts" file is code even if its type says video.
constexpr std::array kByName{
    NamedKind{".md", PreviewKind::markdown},      NamedKind{".markdown", PreviewKind::markdown},
    NamedKind{".json", PreviewKind::json},        NamedKind{".csv", PreviewKind::delimited},
    NamedKind{".tsv", PreviewKind::delimited},    NamedKind{".txt", PreviewKind::text},
    NamedKind{".log", PreviewKind::text},         NamedKind{".c", PreviewKind::code},
    NamedKind{".h", PreviewKind::code},           NamedKind{".cpp", PreviewKind::code},
    NamedKind{".cc", PreviewKind::code},          NamedKind{".cxx", PreviewKind::code},
    NamedKind{".hpp", PreviewKind::code},         NamedKind{".hh", PreviewKind::code},
    NamedKind{".py", PreviewKind::code},          NamedKind{".sh", PreviewKind::code},
    NamedKind{".bash", PreviewKind::code},        NamedKind{".js", PreviewKind::code},
    NamedKind{".mjs", PreviewKind::code},         NamedKind{".ts", PreviewKind::code},
    NamedKind{".tsx", PreviewKind::code},         NamedKind{".yaml", PreviewKind::code},
    NamedKind{".yml", PreviewKind::code},         NamedKind{".toml", PreviewKind::code},
    NamedKind{".ini", PreviewKind::code},         NamedKind{".xml", PreviewKind::code},
    NamedKind{".css", PreviewKind::code},         NamedKind{".sql", PreviewKind::code},
    NamedKind{".rs", PreviewKind::code},          NamedKind{".go", PreviewKind::code},
    NamedKind{".java", PreviewKind::code},        NamedKind{".diff", PreviewKind::code},
    NamedKind{".patch", PreviewKind::code},       NamedKind{".cmake", PreviewKind::code},
    NamedKind{".mk", PreviewKind::code},          NamedKind{"/makefile", PreviewKind::code},
    NamedKind{"/gnumakefile", PreviewKind::code}, NamedKind{"/cmakelists.txt", PreviewKind::code},
    NamedKind{".zip", PreviewKind::archive},      NamedKind{".tar", PreviewKind::archive},
    NamedKind{".tgz", PreviewKind::archive},      NamedKind{".tar.gz", PreviewKind::archive},
    NamedKind{".tar.bz2", PreviewKind::archive},  NamedKind{".tbz2", PreviewKind::archive},
    NamedKind{".tar.xz", PreviewKind::archive},   NamedKind{".txz", PreviewKind::archive},
    NamedKind{".tar.zst", PreviewKind::archive},  NamedKind{".7z", PreviewKind::archive},
    NamedKind{".svg", PreviewKind::picture},      NamedKind{".png", PreviewKind::picture},
    NamedKind{".jpg", PreviewKind::picture},      NamedKind{".jpeg", PreviewKind::picture},
    NamedKind{".gif", PreviewKind::picture},      NamedKind{".webp", PreviewKind::picture},
    NamedKind{".bmp", PreviewKind::picture},      NamedKind{".ico", PreviewKind::picture},
    NamedKind{".ttf", PreviewKind::font},         NamedKind{".otf", PreviewKind::font},
    NamedKind{".ttc", PreviewKind::font},         NamedKind{".otc", PreviewKind::font},
    NamedKind{".woff2", PreviewKind::font},       NamedKind{".woff", PreviewKind::font},
    NamedKind{".docx", PreviewKind::document},    NamedKind{".doc", PreviewKind::document},
    NamedKind{".odt", PreviewKind::document},     NamedKind{".ods", PreviewKind::document},
    NamedKind{".odp", PreviewKind::document},     NamedKind{".xlsx", PreviewKind::document},
    NamedKind{".xls", PreviewKind::document},     NamedKind{".pptx", PreviewKind::document},
    NamedKind{".epub", PreviewKind::book},
};

// other_kind is null where the name alone decides between sound and picture; the file's type is
// then ignored.
struct NamedMedia {
    std::string_view suffix;
    const char* content_type;
    const char* other_kind;  // the type when the file's type says it is video, or audio
};

// The formats the engine's player takes, by the names they are known by. Ogg, MP4 and WebM hold
// either audio or video: the file's own type tells which.
constexpr std::array kMediaByName{
    NamedMedia{".wav", "audio/wav", nullptr},        NamedMedia{".mp3", "audio/mpeg", nullptr},
    NamedMedia{".ogg", "audio/ogg", "video/ogg"},    NamedMedia{".oga", "audio/ogg", nullptr},
    NamedMedia{".opus", "audio/ogg", nullptr},       NamedMedia{".flac", "audio/flac", nullptr},
    NamedMedia{".m4a", "audio/mp4", nullptr},        NamedMedia{".aac", "audio/aac", nullptr},
    NamedMedia{".mp4", "video/mp4", "audio/mp4"},    NamedMedia{".m4v", "video/mp4", nullptr},
    NamedMedia{".webm", "video/webm", "audio/webm"}, NamedMedia{".weba", "audio/webm", nullptr},
    NamedMedia{".ogv", "video/ogg", nullptr},
};

struct TypedMedia {
    std::string_view mime_type;  // as the desktop's type database gives it
    const char* content_type;
};

// Used for files whose names are not in kMediaByName. It folds the several names one format goes
// by into the one given to the player, and each entry stays within audio or within video, which
// media_type relies on.
constexpr std::array kMediaByType{
    TypedMedia{"audio/wav", "audio/wav"},          TypedMedia{"audio/x-wav", "audio/wav"},
    TypedMedia{"audio/vnd.wave", "audio/wav"},     TypedMedia{"audio/mpeg", "audio/mpeg"},
    TypedMedia{"audio/ogg", "audio/ogg"},          TypedMedia{"audio/x-vorbis+ogg", "audio/ogg"},
    TypedMedia{"audio/x-opus+ogg", "audio/ogg"},   TypedMedia{"audio/flac", "audio/flac"},
    TypedMedia{"audio/x-flac", "audio/flac"},      TypedMedia{"audio/mp4", "audio/mp4"},
    TypedMedia{"audio/x-m4a", "audio/mp4"},        TypedMedia{"audio/aac", "audio/aac"},
    TypedMedia{"audio/webm", "audio/webm"},        TypedMedia{"video/mp4", "video/mp4"},
    TypedMedia{"video/webm", "video/webm"},        TypedMedia{"video/ogg", "video/ogg"},
    TypedMedia{"video/x-theora+ogg", "video/ogg"},
};

// The base name in lower case with a slash put before it, so that "/makefile" matches a file of
// exactly that name: "/src/Makefile" gives "/makefile", while "old.makefile" gives "/old.makefile"
// and does not match. A path without a slash works too, since npos + 1 wraps to 0 and the whole
// path is taken. Only ASCII letters are lowered; other bytes of the name stay as they are.
std::string lower_base_name(const std::string& path) {
    GCharPtr lower(g_ascii_strdown(("/" + path.substr(path.rfind('/') + 1)).c_str(), -1));
    return lower.get();
}

bool has_suffix(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

// The pictures the engine draws, shown on a page that says what they are.
bool is_picture_type(const std::string& mime_type) {
    // The array size must equal the number of entries: a larger one would be filled up with empty
    // strings, and a file of unknown, empty type would then count as a picture. Types not listed,
    // such as image/tiff, fall through preview_kind to the engine.
    static constexpr std::array<std::string_view, 9> kTypes{
        "image/svg+xml", "image/png", "image/jpeg",  "image/gif",
        "image/webp",    "image/bmp", "image/x-bmp", "image/vnd.microsoft.icon",
        "image/x-icon"};
    return std::find(kTypes.begin(), kTypes.end(), mime_type) != kTypes.end();
}

// Types whose content is text a person reads as it is.
bool is_plain_text(const std::string& mime_type) {
    // Asks the type database rather than the "text/" prefix, so that application types registered
    // as kinds of plain text are found as well.
    if (mime_type.empty()) return false;
    GCharPtr type(g_content_type_from_mime_type(mime_type.c_str()));
    return type && g_content_type_is_a(type.get(), "text/plain");
}

// Zips under other names (Java and Android packages, comic books), tars and 7z, as the type
// database relates them. The compressed tars are kinds of their compressor there, not of tar.
bool is_archive_type(const std::string& mime_type) {
    // These are compared by name because the parent lookup below would not find them.
    if (mime_type == "application/x-compressed-tar" ||
        mime_type == "application/x-bzip-compressed-tar" ||
        mime_type == "application/x-xz-compressed-tar" ||
        mime_type == "application/x-zstd-compressed-tar")
        return true;
    if (mime_type.empty()) return false;
    GCharPtr type(g_content_type_from_mime_type(mime_type.c_str()));
    if (!type) return false;
    for (const char* archive :
         {"application/zip", "application/x-tar", "application/x-7z-compressed"}) {
        // The relation holds for a type and itself, so a plain zip passes by the same test as the
        // formats built on it.
        GCharPtr base(g_content_type_from_mime_type(archive));
        if (base && g_content_type_is_a(type.get(), base.get())) return true;
    }
    return false;
}

}  // namespace

// The player's content type for a file, and whether it is video; empty when the file is not one of
// the listed media. A known name wins over the MIME type, which serves only to choose between
// audio and video in formats that hold either.
std::optional<MediaType> media_type(const std::string& path, const std::string& mime_type) {
    const std::string name = lower_base_name(path);
    const bool typedVideo = mime_type.starts_with("video/");
    const bool typedAudio = mime_type.starts_with("audio/");
    for (const NamedMedia& entry : kMediaByName) {
        if (!has_suffix(name, entry.suffix)) continue;
        std::string type = entry.content_type;
        // Switches only when the file's type contradicts the table's default. "clip.ogg" starts as
        // audio/ogg and becomes video/ogg if typed video/x-theora+ogg; "song.mp4" starts as
        // video/mp4 and becomes audio/mp4 if typed audio/mp4. With any other type the default
        // stands.
        if (entry.other_kind && (type.starts_with("audio/") ? typedVideo : typedAudio))
            type = entry.other_kind;
        return MediaType{type, type.starts_with("video/")};
    }
    for (const TypedMedia& entry : kMediaByType) {
        // The flag can come from the file's own type because the table never maps between audio
        // and video.
        if (entry.mime_type == mime_type) return MediaType{entry.content_type, typedVideo};
    }
    return std::nullopt;
}

// The name table is tried first, then tests on the MIME type that run from the particular to the
// general. Their order matters: the broad "text/" tests near the end would otherwise swallow HTML,
// Markdown and CSV.
PreviewKind preview_kind(const std::string& path, const std::string& mime_type) {
    // The cases that only the name tells apart: "CMakeLists.txt" is code, not text.
    const std::string name = lower_base_name(path);
    PreviewKind found = PreviewKind::engine;
    std::size_t longest = 0;
    for (const NamedKind& entry : kByName) {
        // The longest match wins: "/cmakelists.txt" has 15 characters against the 4 of ".txt",
        // wherever the two stand in the table.
        if (entry.suffix.size() > longest && has_suffix(name, entry.suffix)) {
            found = entry.kind;
            longest = entry.suffix.size();
        }
    }
    if (longest > 0) return found;
    // Reached only when no suffix in kByName matched, so the media names need not be repeated
    // there.
    if (media_type(path, mime_type)) return PreviewKind::media;
    if (is_picture_type(mime_type)) return PreviewKind::picture;
    if (mime_type.starts_with("font/") || mime_type == "application/x-font-ttf" ||
        mime_type == "application/x-font-otf" || mime_type == "application/vnd.ms-opentype")
        return PreviewKind::font;
    // Returned early, since text/html would otherwise be taken for plain text further down and
    // shown as source.
    if (mime_type == "text/html" || mime_type == "application/xhtml+xml")
        return PreviewKind::engine;
    if (mime_type == "text/markdown" || mime_type == "text/x-markdown")
        return PreviewKind::markdown;
    if (mime_type == "application/json") return PreviewKind::json;
    if (mime_type == "text/csv" || mime_type == "text/tab-separated-values")
        return PreviewKind::delimited;
    if (is_archive_type(mime_type)) return PreviewKind::archive;
    // The "text/x-" prefix covers the source types of most languages, so text/x-markdown has to be
    // caught above. text/x-log shares the prefix but is not code, hence the choice on return.
    if (mime_type.rfind("text/x-", 0) == 0 || mime_type == "application/x-shellscript" ||
        mime_type == "application/javascript" || mime_type == "application/xml" ||
        mime_type == "application/sql" || mime_type == "application/toml" ||
        mime_type == "application/x-yaml")
        return mime_type == "text/x-log" ? PreviewKind::text : PreviewKind::code;
    if (mime_type.rfind("text/", 0) == 0 || is_plain_text(mime_type)) return PreviewKind::text;
    return PreviewKind::engine;
}

// g_stat follows symbolic links, so a link to a folder is a folder. A broken link, or a path that
// cannot be examined, comes out as other.
FileType file_type(const std::string& path) {
    GStatBuf status;
    if (g_stat(path.c_str(), &status) != 0) return FileType::other;
    if (S_ISDIR(status.st_mode)) return FileType::folder;
    return S_ISREG(status.st_mode) ? FileType::regular : FileType::other;
}

// Folders are settled before anything looks at size or kind, and what is neither folder nor
// regular file, such as a pipe or a device, gets the default choice without being opened.
PreviewChoice choose_preview(FileType type, const std::string& path, const std::string& mime_type,
                             bool encoding_chosen) {
    if (type == FileType::folder) return {PreviewRoute::folder_listing, PreviewKind::engine, false};
    if (type != FileType::regular) return {};
    // Whatever its kind, a file of no bytes would show as a blank pane: a page says it is empty.
    if (regular_file_size(path) == std::uint64_t{0})
        return {PreviewRoute::made_page, PreviewKind::text, false};
    const PreviewKind kind = preview_kind(path, mime_type);
    // A document's own pages, converted, come to the engine's PDF viewer under its address.
    if (kind == PreviewKind::document && mime_type == "application/pdf") return {};
    // A page the engine shows is read by us only when an encoding was chosen for it by hand.
    const bool reread = kind == PreviewKind::engine && encoding_chosen &&
                        (mime_type.rfind("text/", 0) == 0 || mime_type == "application/xhtml+xml");
    // Past this point the engine kind means a page to be reread in the chosen encoding;
    // build_page_of_kind has a case for it.
    if (kind == PreviewKind::engine && !reread) return {};
    return {PreviewRoute::made_page, kind,
            kind != PreviewKind::media && kind != PreviewKind::archive &&
                kind != PreviewKind::font && kind != PreviewKind::document &&
                kind != PreviewKind::book};
}

// The page for a file that is described instead of shown. The listing is taken by value and moved
// on; without one the page carries only the location, type and size.
std::string unshown_local_file_page(const std::string& path, const std::string& mime_type,
                                    std::optional<ArchiveListing> archive) {
    UnshownResource resource;
    resource.location = path;
    resource.mime_type = mime_type;
    resource.type_description = content_type_description(mime_type);
    resource.size = regular_file_size(path);
    resource.archive = std::move(archive);
    return unshown_file_page(resource);
}

namespace {

// JSON, delimited and plain text share the default limit; Markdown and code have limits of their
// own.
std::size_t head_limit(PreviewKind kind) {
    switch (kind) {
    case PreviewKind::markdown: return kMarkdownHeadBytes;
    case PreviewKind::code: return kCodeHeadBytes;
    default: return kTextHeadBytes;
    }
}

// A file this user cannot read is named as one, not taken for a damaged picture or font.
void require_readable(const std::string& path) {
    // The exception is caught in build_made_page, which replaces the page with the descriptive
    // one; its message is not shown.
    if (g_access(path.c_str(), R_OK) != 0) throw std::runtime_error("cannot read");
}

// Two switches with a shared read between them. The kinds in the first have readers of their own
// and return from there; those that reach its default are built from the decoded head of the file.
// Errors leave as exceptions, so this must be called through build_made_page.
void build_page_of_kind(MadePageBuild& build) {
    switch (build.kind) {
    case PreviewKind::archive:
        build.page = unshown_local_file_page(
            build.path, build.mime_type, list_archive(build.path, listing_budget(build.cancelled)));
        return;
    // Only the size is filled in here and build.page is left alone. A size that cannot be had
    // counts as 0.
    case PreviewKind::media: build.size = regular_file_size(build.path).value_or(0); return;
    case PreviewKind::font:
        require_readable(build.path);
        build.page =
            font_page({build.path, regular_file_size(build.path).value_or(0),
                       read_font_facts(build.path), font_faces_address(build.faces_token)});
        return;
    case PreviewKind::picture:
        require_readable(build.path);
        // The picture facts were put in the build beforehand; nothing here reads the header. The
        // address the page loads from is build.uri, while the path only supplies the name.
        build.page = picture_page({build.path, build.uri, build.mime_type,
                                   regular_file_size(build.path).value_or(0), build.picture});
        return;
    case PreviewKind::book: build.page = book_page(build.path); return;
    case PreviewKind::engine: {
        // The file's own page, read in the encoding chosen for it and handed over as UTF-8,
        // which the engine then takes over any charset the page declares.
        GCharPtr bytes;
        gsize length = 0;
        // This reads the whole file, unlike the kinds below, which stop at head_limit.
        if (!g_file_get_contents(build.path.c_str(), out_ptr(bytes), &length, nullptr))
            throw std::runtime_error("cannot read");
        // The length is passed along because the bytes may hold zeros: in UTF-16 every ASCII
        // character has one, and a C string would end at the first.
        build.page = decode_text(std::string_view(bytes.get(), length), build.encoding);
        return;
    }
    default: break;
    }
    build.head = read_file_head(build.path, head_limit(build.kind), build.encoding);
    // Must be set before the page builders run, since they receive only the head and not the
    // build.
    build.head.whole_token = build.whole_token;
    // The read may have taken long enough for the user to move on. Returning here spares the
    // formatting and leaves build.page unset by this function.
    if (build.unwanted()) return;
    switch (build.kind) {
    case PreviewKind::markdown: {
        MarkdownPage made = markdown_note_page(build.head);
        build.page = std::move(made.page);
        // The note's code comes back beside the page, and both are moved out because made ends
        // with this block.
        build.code = std::move(made.code);
        break;
    }
    case PreviewKind::json: build.page = json_page(build.head); break;
    case PreviewKind::delimited: {
        // Either sign is enough: a ".tsv" file typed as plain text and a file of another name with
        // the tab-separated type both pass a tab to find_delimiter. Everything else passes a
        // comma.
        const bool tabs = has_suffix(lower_base_name(build.path), ".tsv") ||
                          build.mime_type == "text/tab-separated-values";
        build.page = delimited_page(build.head, find_delimiter(build.head.text, tabs ? '\t' : ','));
        break;
    }
    case PreviewKind::code:
        build.page = code_page(build.head, escaped_lines(build.head.text));
        break;
    default: build.page = text_page(build.head);
    }
}

}  // namespace

// Fills the build in place. Exceptions derived from std::exception that come from reading or
// building are turned into a descriptive page, so the caller need not tell failures apart.
void build_made_page(MadePageBuild& build) {
    if (build.unwanted()) return;
    try {
        // Asked again here because the file can have changed since choose_preview looked at it. An
        // unknown size is an empty optional, which does not equal zero, so such a file goes on to
        // its builder and is not called empty.
        if (regular_file_size(build.path) == std::uint64_t{0}) {
            build.kind = PreviewKind::text;
            build.page = empty_file_page(build.path);
            return;
        }
        build_page_of_kind(build);
    } catch (const std::exception&) {
        build.kind = PreviewKind::archive;  // shown as it is, without a listing
        // Drops whatever was read before the failure, so that no part of a head stays beside a
        // page that does not show it.
        build.head = {};
        // No listing is passed, so an archive whose listing failed is not read a second time.
        build.page = unshown_local_file_page(build.path, build.mime_type);
    }
}

}  // namespace qm
