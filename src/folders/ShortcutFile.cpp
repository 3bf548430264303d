#include "folders/ShortcutFile.h"

#include "base/Text.h"
#include "folders/PathRules.h"
#include "ini/IniFile.h"

#include <glib.h>

#include <algorithm>
#include <iterator>

namespace qm {
namespace {

// A file address naming another machine: the engine would show this machine's file of the
// same path in its place, as if it were the other's.
bool names_another_host(const std::string& url) {
    gchar* host = nullptr;
    bool parsed = g_uri_split(url.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr, nullptr, &host,
                              nullptr, nullptr, nullptr, nullptr, nullptr);
    bool other = !parsed || (host && *host && g_ascii_strcasecmp(host, "localhost") != 0 &&
                             g_strcmp0(host, g_get_host_name()) != 0);
    g_free(host);
    return other;
}

}  // namespace

std::string read_shortcut_base_url(const std::string& file) {
    // Read with a bound, on the window's thread: a huge file of that name is no shortcut.
    const IniFile ini(file, kMaxShortcutBytes);
    std::string address = ini.read_string("DEFAULT", "BASEURL", "");
    // Today's browsers write only the [InternetShortcut] address.
    if (address.empty()) address = ini.read_string("InternetShortcut", "URL", "");
    return address;
}

std::string safe_shortcut_address(const std::string& address) {
    std::string url;
    for (char c : trim_control_bytes(address)) {
        if (c != '\t' && c != '\n' && c != '\r') url += c;
    }
    // An absolute path is a local file, as a file: address is.
    if (url.starts_with('/')) return url;
    std::size_t colon = url.find(':');
    if (colon == std::string::npos) return {};
    const std::string_view scheme = std::string_view(url).substr(0, colon);
    static constexpr std::string_view kFollowed[] = {"http", "https", "ftp", "file"};
    bool allowed = std::any_of(std::begin(kFollowed), std::end(kFollowed),
                               [&](std::string_view followed) {
                                   return equal_ignoring_ascii_case(scheme, followed);
                               }) ||
                   equal_ignoring_ascii_case(url, "about:blank");
    if (allowed && equal_ignoring_ascii_case(scheme, "file") && names_another_host(url)) return {};
    return allowed ? url : std::string();
}

bool is_shortcut_file(const std::string& path) {
    return equal_ignoring_ascii_case(extension(path), ".url");
}

std::string preview_address(const std::string& item_path) {
    if (is_shortcut_file(item_path)) {
        std::string target = safe_shortcut_address(read_shortcut_base_url(item_path));
        if (!target.empty()) return target;
    }
    return item_path;
}

}  // namespace qm
