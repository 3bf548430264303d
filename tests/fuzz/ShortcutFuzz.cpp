// An Internet-shortcut file of any content: what the browser pane is given for it is the file
// itself or an address the program follows (http, https, ftp, a file on this machine, a path,
// about:blank), read as a URL parser reads it, so nothing else (javascript:, data:, the
// program's own schemes) ever reaches the engine from a shortcut.
#include "folders/ShortcutFile.h"

#include "FuzzSupport.h"

#include <glib.h>

#include <string>

namespace {

bool is_blank_or_control(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string lower(std::string text) {
    for (char& c : text) c = g_ascii_tolower(c);
    return text;
}

// What a URL parser reads in `address`: no outer blanks or control bytes, no tab or line break.
void require_followed(const std::string& address) {
    using qmfuzz::require;
    require(!address.empty(), "an empty address followed");
    require(!is_blank_or_control(address.front()) && !is_blank_or_control(address.back()),
            "an address with outer blanks", address);
    require(address.find_first_of("\t\r\n") == std::string::npos,
            "an address with a tab or line break", address);
    if (address.front() == '/') return;
    gchar* scheme = g_uri_parse_scheme(address.c_str());
    const std::string name = scheme ? lower(scheme) : "";
    g_free(scheme);
    require(name == "http" || name == "https" || name == "ftp" || name == "file" ||
                lower(address) == "about:blank",
            "an address of a scheme not followed", address);
    if (name == "file") {
        gchar* host = nullptr;
        require(g_uri_split(address.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr, nullptr, &host,
                            nullptr, nullptr, nullptr, nullptr, nullptr),
                "a file address that does not parse", address);
        const std::string named = host ? lower(host) : "";
        g_free(host);
        require(named.empty() || named == "localhost" || named == lower(g_get_host_name()),
                "a file address on another machine", address);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as a whole file, and as the address a file names.
    const std::string& file = qmfuzz::scratch_path("shortcut.url");
    qmfuzz::write_scratch(file, data, size);
    const std::string shown = qm::preview_address(file);
    if (shown != file) require_followed(shown);

    const std::string address(reinterpret_cast<const char*>(data), size);
    const std::string safe = qm::safe_shortcut_address(address);
    if (!safe.empty()) require_followed(safe);
    return 0;
}
