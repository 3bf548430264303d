// What a local page may load: whatever the page and the request, a file is let through only when
// its path, decoded and tidied as the system reads it, lies in the page's own folder or below;
// and a page kept from the network reaches no server. The rule's use is kept to this one file.
#include "browser/address/AddressGrants.h"
#include "browser/address/PageRequestRule.h"

#include "FuzzSupport.h"

#include <glib.h>

#include <optional>
#include <string>
#include <vector>

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = g_ascii_tolower(c);
    return text;
}

std::string scheme_of(const std::string& uri) {
    gchar* scheme = g_uri_parse_scheme(uri.c_str());
    std::string name = scheme ? lower(scheme) : "";
    g_free(scheme);
    return name;
}

int hex_value(char c) { return g_ascii_isxdigit(c) ? g_ascii_xdigit_value(c) : -1; }

// The path a file address names on this machine, percent-decoded and with ".", ".." and doubled
// slashes resolved, as the kernel would walk it; nothing for another machine. The address is read
// up to its query or fragment, as the engine reads it.
std::optional<std::string> file_path(const std::string& uri) {
    std::string rest = uri.substr(uri.find(':') + 1);
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.starts_with("//")) {
        const std::size_t slash = rest.find('/', 2);
        const std::string host =
            lower(rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2));
        if (!host.empty() && host != "localhost") return std::nullopt;
        rest = slash == std::string::npos ? "/" : rest.substr(slash);
    }
    std::string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() + 0 && hex_value(rest[i + 1]) >= 0 &&
            hex_value(rest[i + 2]) >= 0) {
            decoded += static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
            i += 2;
        } else {
            decoded += rest[i];
        }
    }
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= decoded.size();) {
        std::size_t end = decoded.find('/', start);
        if (end == std::string::npos) end = decoded.size();
        const std::string part = decoded.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string path;
    for (const std::string& part : parts) path += "/" + part;
    return path.empty() ? "/" : path;
}

}  // namespace

// The input: the page's address on its first line, the request's on the second, the rest
// choosing whether the network is allowed ('n'), whether the page plays media from one address
// ('m'), is a PDF the program shows ('p') and has its token ('t').
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qmfuzz::require;
    // Addresses reach the rule as C strings: nothing past a zero byte.
    std::string input(reinterpret_cast<const char*>(data), size);
    std::erase(input, '\0');
    const std::size_t first = std::min(input.find('\n'), input.size());
    const std::size_t second = std::min(input.find('\n', first + 1), input.size());
    const std::string request =
        first < input.size() ? input.substr(first + 1, second - first - 1) : "";
    const std::string options = second < input.size() ? input.substr(second + 1) : "";
    qm::PageDocument page;
    page.uri = input.substr(0, first);
    page.network_allowed = options.find('n') != std::string::npos;
    if (options.find('m') != std::string::npos) page.media_address = "http://127.0.0.1:1/t";
    page.pdf_viewer = options.find('p') != std::string::npos;
    if (options.find('t') != std::string::npos) page.token = qm::document_token("s", page.uri);

    const qm::RequestVerdict verdict = qm::judge_page_request(page, request);
    if (verdict != qm::RequestVerdict::kAllow && verdict != qm::RequestVerdict::kServeFromFolder)
        return 0;
    const std::string detail = page.uri + " <- " + request;
    // The page's own document, asked for again, is what it is.
    if (request.substr(0, request.find('#')) == page.uri.substr(0, page.uri.find('#'))) return 0;

    const std::string requestScheme = scheme_of(request);
    const std::string pageScheme = scheme_of(page.uri);
    if (requestScheme == "file") {
        require(verdict == qm::RequestVerdict::kServeFromFolder,
                "a file left to the engine, not served from the folder", detail);
        const std::optional<std::string> asked = file_path(request);
        require(asked.has_value(), "a file on another machine let through", detail);
        require(pageScheme == "file", "a file let through to a page that is no local file", detail);
        const std::optional<std::string> shown = file_path(page.uri);
        require(shown.has_value(), "a file let through to a page of another machine", detail);
        const std::string folder = shown->substr(0, shown->rfind('/') + 1);
        // The folder itself ("dir//" is "dir/") is not outside it.
        require((*asked + "/").starts_with(folder), "a file outside the page's folder let through",
                detail);
        return 0;
    }
    require(verdict == qm::RequestVerdict::kAllow, "served from the folder but no file", detail);
    // The program's own addresses: only a local page's own folder files, under its own token.
    if (requestScheme.starts_with("quillmere-")) {
        require(requestScheme == qm::kLocalResourceScheme && pageScheme == "file" &&
                    !page.token.empty() && qm::address_token(request) == page.token,
                "an address of the program's own let through to another document", detail);
        return 0;
    }
    // A web page, or a blob it made (the blob's address holds its maker's).
    std::string maker = page.uri;
    while (scheme_of(maker) == "blob") maker = maker.substr(5);
    const bool web = scheme_of(maker) == "http" || scheme_of(maker) == "https";
    if (requestScheme == qm::kPdfViewerScheme) {
        require(page.pdf_viewer || web, "the PDF viewer let through to a page that is no PDF",
                detail);
        return 0;
    }
    if (!page.network_allowed && !web && request != page.media_address) {
        require(requestScheme == "data" || requestScheme == "blob" || requestScheme == "about",
                "a page kept from the network reaching it", detail);
    }
    return 0;
}
