#pragma once
// What a page may load. A local page is untrusted content: it reads only its own folder and
// below, judged on real paths, and reaches the network only once the person allows it; a web
// page loads as it likes from the web. No page reaches the program's own addresses but the
// document it is. Judged in the engine's web process for every request a page makes; files are
// then served by the program itself, which resolves them (real_path_in_folder).

#include <optional>
#include <string>

namespace qm {

enum class RequestVerdict {
    kAllow,
    kServeFromFolder,  // a file of the page's own folder: asked for through local_resource_address
    kRefuseLocal,      // a file outside the page's own folder, on another host, or ours
    kRefuseNetwork,    // the network, from a page that is not a web page
};

// What the guard knows of the document a page shows.
struct PageDocument {
    std::string uri;  // the address of the page's main document
    bool network_allowed = false;
    // When not empty, the one address the page plays its audio or video from: a player the
    // program made for a local file, fed by the program's own server (MediaServer.h).
    std::string media_address;
    // When not empty, the address (ending in "/") under which the program serves a font page it
    // made the faces of its font, and this page alone.
    std::string font_address;
    bool pdf_viewer = false;  // the program showed this document as a PDF, in the engine's viewer
    std::string token;        // document_token of the page, for its own folder's files
};

RequestVerdict judge_page_request(const PageDocument& page, const std::string& request_uri);

// True for pages that are web pages: http and https addresses, and blobs a web page made.
bool is_web_address(const std::string& uri);

// The scheme under which the program serves a local page the files of its folder.
inline constexpr const char* kLocalResourceScheme = "quillmere-local";
// The engine's own PDF viewer, allowed to a document the program shows as a PDF.
inline constexpr const char* kPdfViewerScheme = "webkit-pdfjs-viewer";

// The token that names the document at `document_uri` to the program, keyed by the secret the
// program gave its guard: a page can neither know nor forge it.
std::string document_token(const std::string& secret, const std::string& document_uri);

// The token of an address of the program's own schemes: its host part.
std::string address_token(const std::string& address);

// The address under which the program serves `file_uri` (a file of the page's folder) to the
// page whose token is `token`.
std::string local_resource_address(const std::string& token, const std::string& file_uri);

// The token and the file path a local resource address names; nothing for any other address.
struct LocalResource {
    std::string token;
    std::string path;
};
std::optional<LocalResource> parse_local_resource_address(const std::string& address);

// The real path of `request_path` when it lies in the folder of `document_path` or below, with
// every symbolic link of both resolved: a link that leads out of the folder is outside, one that
// stays in is inside. Nothing when it is outside or does not exist. Reads the file system.
std::optional<std::string> real_path_in_folder(const std::string& document_path,
                                               const std::string& request_path);

// The decoded path of a file address on this machine; empty for another host or a path that
// still climbs with "." or "..".
std::string local_file_path(const std::string& uri);

}  // namespace qm
