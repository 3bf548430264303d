#include "browser/address/BrowserAddress.h"

#include "base/GHandles.h"
#include "base/Text.h"

#include <glib.h>

#include <optional>

namespace qm {
namespace {

bool is_scheme_char(char c) { return g_ascii_isalnum(c) || c == '+' || c == '-' || c == '.'; }

// "host.name:8080" or "localhost:80", optionally followed by a path, query or fragment.
bool is_host_and_port(const std::string& text, std::size_t colon) {
    std::string host = text.substr(0, colon);
    if (host.find('.') == std::string::npos && !equal_ignoring_ascii_case(host, "localhost")) {
        return false;
    }
    std::size_t end = colon + 1;
    while (end < text.size() && g_ascii_isdigit(text[end])) ++end;
    if (end == colon + 1) return false;
    return end == text.size() || text[end] == '/' || text[end] == '?' || text[end] == '#';
}

bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

std::string file_uri(const std::string& absolutePath) {
    GCharPtr uri(g_filename_to_uri(absolutePath.c_str(), nullptr, nullptr));
    return uri ? std::string(uri.get()) : std::string();
}

}  // namespace

bool has_uri_scheme(const std::string& text) {
    if (text.empty() || !g_ascii_isalpha(text[0])) return false;
    std::size_t i = 1;
    while (i < text.size() && is_scheme_char(text[i])) ++i;
    if (i >= text.size() || text[i] != ':') return false;
    return !is_host_and_port(text, i);
}

std::string address_to_uri(const std::string& text, const std::string& currentDir) {
    if (has_uri_scheme(text)) return text;
    if (!text.empty()) {
        // Lexically tidied (no "." or ".." or doubled separators), so the location reported
        // back equals the path a folder view gives for the same file.
        GCharPtr path(g_canonicalize_filename(text.c_str(),
                                              currentDir.empty() ? nullptr : currentDir.c_str()));
        if (text[0] == '/' || exists(path.get())) {
            std::string uri = file_uri(path.get());
            if (!uri.empty()) return uri;
        }
    }
    return "http://" + text;
}

std::string uri_to_location(const std::string& uri) {
    const std::string ownScheme = std::string(kLocalFileScheme) + ":";
    const bool own = uri.rfind(ownScheme, 0) == 0;
    if (!own && !equal_ignoring_ascii_case(std::string_view(uri).substr(0, 5), "file:")) return uri;
    if (uri.find_first_of("?#") != std::string::npos) return uri;
    // Our own addresses name their grant's token where a file URI names its host.
    std::string fileUri = uri;
    if (own) {
        const std::size_t path = uri.find('/', ownScheme.size() + 2);
        if (uri.compare(ownScheme.size(), 2, "//") != 0 || path == std::string::npos) return uri;
        fileUri = "file://" + uri.substr(path);
    }
    GCharPtr host;
    GCharPtr path(g_filename_from_uri(fileUri.c_str(), out_ptr(host), nullptr));
    if (!path) return uri;
    if (host && *host && !equal_ignoring_ascii_case(host.get(), "localhost")) return uri;
    return path.get();
}

namespace {

// The path of a local file's URI when that path is not UTF-8; nothing for any other address.
std::optional<std::string> non_utf8_file_path(const std::string& uri) {
    if (uri.rfind("file:", 0) != 0) return std::nullopt;
    std::string path = uri_to_location(uri);
    if (path == uri || g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr))
        return std::nullopt;
    return path;
}

}  // namespace

bool is_non_utf8_file_uri(const std::string& uri) { return non_utf8_file_path(uri).has_value(); }

std::string local_file_address(const std::string& token, const std::string& path) {
    return std::string(kLocalFileScheme) + "://" + token + file_uri(path).substr(7);  // "file://"
}

}  // namespace qm
