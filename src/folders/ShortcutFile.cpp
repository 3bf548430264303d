#include "folders/ShortcutFile.h"

#include "folders/PathRules.h"
#include "ini/IniFile.h"

#include <algorithm>

namespace qm {
namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string lower_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return lower_ascii(c); });
    return text;
}

}  // namespace

std::string read_shortcut_base_url(const std::string& file) {
    const IniFile ini(file);
    return ini.read_string("DEFAULT", "BASEURL", "");
}

std::string safe_shortcut_address(const std::string& address) {
    auto outer = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    auto first = std::find_if_not(address.begin(), address.end(), outer);
    auto last = std::find_if_not(address.rbegin(), address.rend(), outer).base();
    std::string url;
    for (auto it = first; it < last; ++it) {
        if (*it != '\t' && *it != '\n' && *it != '\r') url += *it;
    }
    std::size_t colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = lower_ascii(url.substr(0, colon));
    bool allowed = scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "file" ||
                   lower_ascii(url) == "about:blank";
    return allowed ? url : std::string();
}

bool is_shortcut_file(const std::string& path) {
    return lower_ascii(extension(path)) == ".url";
}

std::string preview_address(const std::string& item_path) {
    if (is_shortcut_file(item_path)) {
        std::string target = safe_shortcut_address(read_shortcut_base_url(item_path));
        if (!target.empty()) return target;
    }
    return item_path;
}

}  // namespace qm
