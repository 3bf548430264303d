// Any text typed or handed over as an address, and any address the engine reports: a text with
// a scheme is loaded as it stands; an absolute path becomes a file address, and the program's
// own address of the file, that read back as the same path, tidied; a location read from an
// address is that address or a local path that leads to the same file.
#include "browser/address/AddressGrants.h"
#include "browser/address/BrowserAddress.h"
#include "browser/address/PageRequestRule.h"

#include "FuzzSupport.h"

#include <glib.h>

#include <string>

namespace {

std::string canonical(const std::string& path) {
    gchar* tidy = g_canonicalize_filename(path.c_str(), "/");
    std::string out = tidy;
    g_free(tidy);
    return out;
}

void check_round_trip(const std::string& path, std::string_view input) {
    using qmfuzz::require;
    const std::string uri = qm::address_to_uri(path, "/nonexistent-fuzz-folder");
    require(uri.starts_with("file:///"), "an absolute path not made a file address", input);
    require(qm::uri_to_location(uri) == canonical(path),
            "a file address that reads back as another path", input);
    // The program's own address of the file, as it is given for a path that is not UTF-8.
    const std::string token = "0123456789abcdef0123456789abcdef";
    const std::string own = qm::local_file_address(token, canonical(path));
    require(own.starts_with(std::string(qm::kLocalFileScheme) + "://" + token + "/") &&
                qm::address_token(own) == token,
            "an own address that does not carry its token", input);
    require(qm::uri_to_location(own) == canonical(path),
            "an own address that reads back as another path", input);
    require(qm::is_non_utf8_file_uri(uri) == !g_utf8_validate(canonical(path).c_str(), -1, nullptr),
            "a path not told apart by whether it is UTF-8", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qmfuzz::require;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Neither a typed text nor an address holds a zero byte.
    std::erase(text, '\0');

    if (qm::has_uri_scheme(text))
        require(qm::address_to_uri(text, "/") == text, "an address with a scheme changed", text);
    if (text.starts_with('/')) check_round_trip(text, text);
    check_round_trip("/" + text, text);

    // A location read from any address: the address itself, or a local path.
    const std::string location = qm::uri_to_location(text);
    if (location != text) {
        require(location.starts_with('/'), "a location that is neither the address nor a path",
                text);
        // The program's own address names its token where a file address names its host.
        const std::string own = std::string(qm::kLocalFileScheme) + "://";
        std::string file = text;
        if (text.starts_with(own)) {
            const std::size_t path = text.find('/', own.size());
            require(path != std::string::npos, "a location read from an own address without a path",
                    text);
            file = "file://" + text.substr(path);
        }
        gchar* host = nullptr;
        gchar* path = g_filename_from_uri(file.c_str(), &host, nullptr);
        const bool same = path && location == path &&
                          (!host || !*host || g_ascii_strcasecmp(host, "localhost") == 0);
        g_free(path);
        g_free(host);
        require(same, "a location other than the file the address names", text);
    }
    return 0;
}
