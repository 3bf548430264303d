/*
 * Judges each request a page makes, and builds and reads the addresses under which the program
 * serves a page the files of its folder. judge_page_request works on address text alone; where it
 * answers kServeFromFolder, local_resource_address gives the address to ask for instead, and
 * parse_local_resource_address turns that back into token and path. Symbolic links are settled
 * only in real_path_in_folder, the one public function here that reads the file system. Parse
 * failures travel as empty strings, so callers test for empty rather than null.
 */
#include "browser/address/PageRequestRule.h"

#include <glib.h>

#include <climits>
#include <cstdlib>
#include <string_view>

namespace qm {
namespace {

// Kept free of the program's own helpers: the web process links nothing else of ours.
std::string take(gchar* text) {
    std::string taken = text ? text : "";
    g_free(text);
    return taken;
}

// In lower case: "FILE:" names a file as "file:" does.
std::string scheme_of(const std::string& uri) {
    return take(g_ascii_strdown(take(g_uri_parse_scheme(uri.c_str())).c_str(), -1));
}

// Compares whole segments: "/a/../b" and "/a/." climb, "/a/..b" does not. The `<=` lets the loop
// end cleanly after a trailing slash, whose last segment is empty.
bool climbs(std::string_view path) {
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "." || part == "..") return true;
        start = end + 1;
    }
    return false;
}

// The slash closing the prefix keeps "/home/ab" out of "/home/a". The folder itself is not inside:
// the path must be longer than the prefix.
bool inside(const std::string& path, const std::string& folder) {
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

// Compares decoded paths as text: a page at "/d/a.html" gives the folder "/d/". A link inside that
// folder can still lead elsewhere, which real_path_in_folder has to catch.
bool inside_folder_of(const std::string& page_uri, const std::string& request_uri) {
    if (scheme_of(page_uri) != "file") return false;
    std::string page = local_file_path(page_uri);
    std::string request = local_file_path(request_uri);
    if (page.empty() || request.empty()) return false;
    return inside(request, page.substr(0, page.rfind('/') + 1));
}

// The address without its fragment: a page's own document asked for again.
std::string_view without_fragment(const std::string& uri) {
    return std::string_view(uri).substr(0, uri.find('#'));
}

// Matches kLocalResourceScheme too, so judge_page_request must deal with that scheme before it
// asks this.
bool is_program_scheme(const std::string& scheme) { return scheme.starts_with("quillmere-"); }

std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

std::string local_file_path(const std::string& uri) {
    gchar* hostname = nullptr;
    // The path ends where a query or a fragment begins, as the engine reads it: "dir/..?" is
    // the parent, and "sprite.svg#icon" the picture.
    gchar* decoded =
        g_filename_from_uri(uri.substr(0, uri.find_first_of("?#")).c_str(), &hostname, nullptr);
    // Both strings are taken before the return below, so neither leaks when the address is
    // refused. The path is already percent-decoded when climbs() sees it, so "%2E%2E" counts as
    // "..".
    std::string host = take(hostname);
    std::string path = take(decoded);
    if (path.empty() || (!host.empty() && host != "localhost") || climbs(path)) return {};
    return path;
}

bool is_web_address(const std::string& uri) {
    std::string scheme = scheme_of(uri);
    if (scheme == "blob") return is_web_address(uri.substr(5));
    return scheme == "http" || scheme == "https";
}

RequestVerdict judge_page_request(const PageDocument& page, const std::string& request_uri) {
    // Comes before any test of the scheme, so that a document under one of the program's own
    // schemes can still load itself.
    if (without_fragment(request_uri) == without_fragment(page.uri)) return RequestVerdict::kAllow;
    if (!page.media_address.empty() && request_uri == page.media_address)
        return RequestVerdict::kAllow;
    // Every string starts with an empty one, so without the empty test a page with no font address
    // would be allowed everything.
    if (!page.font_address.empty() && request_uri.starts_with(page.font_address))
        return RequestVerdict::kAllow;
    const std::string scheme = scheme_of(request_uri);
    if (scheme == "data" || scheme == "blob" || scheme == "about") return RequestVerdict::kAllow;
    if (scheme == kLocalResourceScheme) {
        // A file of the folder asked for again from a frame or style sheet served so.
        const bool own = scheme_of(page.uri) == "file" && !page.token.empty() &&
                         address_token(request_uri) == page.token;
        return own ? RequestVerdict::kAllow : RequestVerdict::kRefuseLocal;
    }
    if (is_program_scheme(scheme)) return RequestVerdict::kRefuseLocal;
    if (scheme == "file") {
        // The token is required because the address the file is then served under carries it. A
        // web page fails inside_folder_of at its scheme.
        return inside_folder_of(page.uri, request_uri) && !page.token.empty()
                   ? RequestVerdict::kServeFromFolder
                   : RequestVerdict::kRefuseLocal;
    }
    const bool web = is_web_address(page.uri);
    if (scheme == kPdfViewerScheme)
        return page.pdf_viewer || web ? RequestVerdict::kAllow : RequestVerdict::kRefuseLocal;
    // What is left is any scheme not named above, not just http and https; a page that is not a
    // web page needs the network allowed for all of them.
    if (web || page.network_allowed) return RequestVerdict::kAllow;
    return RequestVerdict::kRefuseNetwork;
}

std::string address_token(const std::string& address) {
    const std::size_t start = address.find("://");
    if (start == std::string::npos) return {};
    const std::size_t end = address.find_first_of("/?#", start + 3);
    return address.substr(start + 3,
                          end == std::string::npos ? std::string::npos : end - start - 3);
}

// The fragment is dropped first, so "a.html" and "a.html#top" share one token. Of the digest's 64
// hexadecimal digits the first 32 are kept, which is 128 bits.
std::string document_token(const std::string& secret, const std::string& document_uri) {
    std::string digest = take(g_compute_hmac_for_string(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(secret.data()), secret.size(),
        std::string(without_fragment(document_uri)).c_str(), -1));
    return digest.substr(0, 32);
}

std::string local_resource_address(const std::string& token, const std::string& file_uri) {
    const std::string path = local_file_path(file_uri);
    return std::string(kLocalResourceScheme) + "://" + token +
           take(g_uri_escape_string(path.c_str(), "/", FALSE));
}

std::optional<LocalResource> parse_local_resource_address(const std::string& address) {
    const std::string prefix = std::string(kLocalResourceScheme) + "://";
    if (!address.starts_with(prefix)) return std::nullopt;
    const std::size_t slash = address.find('/', prefix.size());
    if (slash == std::string::npos) return std::nullopt;
    const std::size_t end = address.find_first_of("?#", slash);
    // The query and fragment are cut before unescaping, so an escaped "%3F" stays in the file
    // name; climbs() runs after it, so escaped dots are seen. A malformed escape gives null, hence
    // an empty path and no result.
    std::string path = take(g_uri_unescape_string(
        address.substr(slash, end == std::string::npos ? std::string::npos : end - slash).c_str(),
        nullptr));
    std::string token = address.substr(prefix.size(), slash - prefix.size());
    if (token.empty() || path.empty() || climbs(path)) return std::nullopt;
    return LocalResource{std::move(token), std::move(path)};
}

std::optional<std::string> real_path_in_folder(const std::string& document_path,
                                               const std::string& request_path) {
    const std::size_t slash = document_path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    // The folder is that of the document's path as given, then resolved: a document that is itself
    // a link is judged by where the link sits, not by its target. For "/a.html" the slash is at 0
    // and the substring would be empty, hence "/".
    const std::string folder = real_path(slash == 0 ? "/" : document_path.substr(0, slash));
    const std::string request = real_path(request_path);
    if (folder.empty() || request.empty() || !inside(request, folder)) return std::nullopt;
    return request;
}

}  // namespace qm
