#include "folders/ShortcutFile.h"

#include "folders/PathRules.h"
#include "platform/IniFile.h"

#include <algorithm>

namespace qm {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return LowerAscii(c); });
    return text;
}

}  // namespace

std::string ReadShortcutBaseUrl(const std::string& file) {
    const TIniFile ini(file);
    return ini.ReadString("DEFAULT", "BASEURL", "");
}

std::string SafeShortcutAddress(const std::string& address) {
    auto outer = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    auto first = std::find_if_not(address.begin(), address.end(), outer);
    auto last = std::find_if_not(address.rbegin(), address.rend(), outer).base();
    std::string url;
    for (auto it = first; it < last; ++it) {
        if (*it != '\t' && *it != '\n' && *it != '\r') url += *it;
    }
    std::size_t colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = LowerAscii(url.substr(0, colon));
    bool allowed = scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "file" ||
                   LowerAscii(url) == "about:blank";
    return allowed ? url : std::string();
}

bool IsShortcutFile(const std::string& path) {
    return LowerAscii(Extension(path)) == ".url";
}

}  // namespace qm
