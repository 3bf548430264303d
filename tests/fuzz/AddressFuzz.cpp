// Any text typed or handed over as an address, and any address the engine reports: a text with
// a scheme is loaded as it stands; an absolute path becomes a file address that reads back as the
// same path, tidied, through the engine's address and back; a location read from an address is
// that address or a local path that leads to the same file.
#include "browser/BrowserAddress.h"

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
    const std::string engine = qm::engine_address(uri);
    require(engine == uri || engine.starts_with(std::string(qm::kLocalFileScheme) + ":///"),
            "an engine address of another kind", input);
    require(qm::is_non_utf8_file_uri(uri) == (engine != uri), "a non-UTF-8 path not told apart",
            input);
    require(qm::uri_to_location(uri) == canonical(path),
            "a file address that reads back as another path", input);
    require(qm::uri_to_location(engine) == canonical(path),
            "an engine address that reads back as another path", input);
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
        gchar* host = nullptr;
        gchar* path = g_filename_from_uri(
            text.starts_with(qm::kLocalFileScheme)
                ? ("file" + text.substr(std::string(qm::kLocalFileScheme).size())).c_str()
                : text.c_str(),
            &host, nullptr);
        const bool same = path && location == path &&
                          (!host || !*host || g_ascii_strcasecmp(host, "localhost") == 0);
        g_free(path);
        g_free(host);
        require(same, "a location other than the file the address names", text);
    }
    return 0;
}
