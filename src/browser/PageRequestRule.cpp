#include "browser/PageRequestRule.h"

#include <glib.h>

#include <string_view>

namespace qm {
namespace {

// Kept free of the program's own helpers: the web process links nothing else of ours.
std::string take(gchar* text) {
    std::string taken = text ? text : "";
    g_free(text);
    return taken;
}

std::string scheme_of(const std::string& uri) { return take(g_uri_parse_scheme(uri.c_str())); }

// The decoded path of a file address on this machine; empty for another host or a path that
// still climbs with "." or "..".
std::string local_path(const std::string& uri) {
    gchar* hostname = nullptr;
    gchar* decoded = g_filename_from_uri(uri.c_str(), &hostname, nullptr);
    std::string host = take(hostname);
    std::string path = take(decoded);
    if (path.empty() || (!host.empty() && host != "localhost")) return {};
    std::string_view rest(path);
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find('/', start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view part = rest.substr(start, end - start);
        if (part == "." || part == "..") return {};
        start = end + 1;
    }
    return path;
}

bool inside_folder_of(const std::string& page_uri, const std::string& request_uri) {
    if (scheme_of(page_uri) != "file") return false;
    std::string page = local_path(page_uri);
    std::string request = local_path(request_uri);
    if (page.empty() || request.empty()) return false;
    std::string folder = page.substr(0, page.rfind('/') + 1);
    return request.size() > folder.size() && request.compare(0, folder.size(), folder) == 0;
}

// The address without its fragment: a page's own document asked for again.
std::string_view without_fragment(const std::string& uri) {
    return std::string_view(uri).substr(0, uri.find('#'));
}

}  // namespace

bool is_web_address(const std::string& uri) {
    std::string scheme = scheme_of(uri);
    return scheme == "http" || scheme == "https";
}

RequestVerdict judge_page_request(const std::string& page_uri, const std::string& request_uri,
                                  bool network_allowed, const std::string& media_address) {
    if (without_fragment(request_uri) == without_fragment(page_uri)) return RequestVerdict::kAllow;
    if (!media_address.empty() && request_uri == media_address) return RequestVerdict::kAllow;
    std::string scheme = scheme_of(request_uri);
    if (scheme == "data" || scheme == "blob" || scheme == "about") return RequestVerdict::kAllow;
    if (scheme == "file") {
        return inside_folder_of(page_uri, request_uri) ? RequestVerdict::kAllow
                                                       : RequestVerdict::kRefuseLocal;
    }
    if (is_web_address(page_uri) || network_allowed) return RequestVerdict::kAllow;
    return RequestVerdict::kRefuseNetwork;
}

}  // namespace qm
