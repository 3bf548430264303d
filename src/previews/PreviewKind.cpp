#include "previews/PreviewKind.h"

#include "base/GHandles.h"

#include <gio/gio.h>
#include <glib.h>

#include <array>
#include <string_view>

namespace qm {
namespace {

struct NamedKind {
    std::string_view suffix;  // of the lower-case name: an extension with its dot, or a name
    PreviewKind kind;
};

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
    NamedKind{".svg", PreviewKind::picture},
};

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

std::string lower_base_name(const std::string& path) {
    GCharPtr lower(g_ascii_strdown(("/" + path.substr(path.rfind('/') + 1)).c_str(), -1));
    return lower.get();
}

bool has_suffix(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

// Types whose content is text a person reads as it is.
bool is_plain_text(const std::string& mime_type) {
    if (mime_type.empty()) return false;
    GCharPtr type(g_content_type_from_mime_type(mime_type.c_str()));
    return type && g_content_type_is_a(type.get(), "text/plain");
}

}  // namespace

std::optional<MediaType> media_type(const std::string& path, const std::string& mime_type) {
    const std::string name = lower_base_name(path);
    const bool typedVideo = mime_type.starts_with("video/");
    const bool typedAudio = mime_type.starts_with("audio/");
    for (const NamedMedia& entry : kMediaByName) {
        if (!has_suffix(name, entry.suffix)) continue;
        std::string type = entry.content_type;
        if (entry.other_kind && (type.starts_with("audio/") ? typedVideo : typedAudio))
            type = entry.other_kind;
        return MediaType{type, type.starts_with("video/")};
    }
    for (const TypedMedia& entry : kMediaByType) {
        if (entry.mime_type == mime_type) return MediaType{entry.content_type, typedVideo};
    }
    return std::nullopt;
}

PreviewKind preview_kind(const std::string& path, const std::string& mime_type) {
    // The cases that only the name tells apart: "CMakeLists.txt" is code, not text.
    const std::string name = lower_base_name(path);
    PreviewKind found = PreviewKind::engine;
    std::size_t longest = 0;
    for (const NamedKind& entry : kByName) {
        if (entry.suffix.size() > longest && has_suffix(name, entry.suffix)) {
            found = entry.kind;
            longest = entry.suffix.size();
        }
    }
    if (longest > 0) return found;
    if (media_type(path, mime_type)) return PreviewKind::media;
    if (mime_type == "image/svg+xml") return PreviewKind::picture;
    if (mime_type == "text/html" || mime_type == "application/xhtml+xml")
        return PreviewKind::engine;
    if (mime_type == "text/markdown" || mime_type == "text/x-markdown")
        return PreviewKind::markdown;
    if (mime_type == "application/json") return PreviewKind::json;
    if (mime_type == "text/csv" || mime_type == "text/tab-separated-values")
        return PreviewKind::delimited;
    if (mime_type == "application/zip" || mime_type == "application/x-tar" ||
        mime_type == "application/x-compressed-tar" || mime_type == "application/x-7z-compressed" ||
        mime_type == "application/x-bzip-compressed-tar" ||
        mime_type == "application/x-xz-compressed-tar" ||
        mime_type == "application/x-zstd-compressed-tar")
        return PreviewKind::archive;
    if (mime_type.rfind("text/x-", 0) == 0 || mime_type == "application/x-shellscript" ||
        mime_type == "application/javascript" || mime_type == "application/xml" ||
        mime_type == "application/sql" || mime_type == "application/toml" ||
        mime_type == "application/x-yaml")
        return mime_type == "text/x-log" ? PreviewKind::text : PreviewKind::code;
    if (mime_type.rfind("text/", 0) == 0 || is_plain_text(mime_type)) return PreviewKind::text;
    return PreviewKind::engine;
}

}  // namespace qm
