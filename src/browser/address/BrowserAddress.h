#pragma once
// What the program hands to the browser, turned into an address the engine loads; and the
// engine's address turned back into what the program compares and shows: a local file by its
// path, anything else as it is.

#include <string>

namespace qm {

// True when `text` begins with a URI scheme ("about:", "http:", "file:", "javascript:").
// A host followed by a port ("example.com:8080/", "localhost:80") is no scheme.
bool has_uri_scheme(const std::string& text);

// The address to load for `text`: kept as it is when it has a scheme; a file:// URI for an
// absolute path, or for a relative one naming something that exists under `currentDir`;
// otherwise "http://" followed by the text. path bytes need not be UTF-8.
std::string address_to_uri(const std::string& text, const std::string& currentDir);

// The path of a local file:// URI (or the path a kLocalFileScheme address names); any other URI,
// or a file URI with a query, a fragment or a remote host, is returned unchanged.
std::string uri_to_location(const std::string& uri);

// The scheme under which the engine is given a local file whose path is not UTF-8: the engine
// opens file URIs as UTF-8 paths only, and loads nothing at all under such an address. The
// program serves these files itself, to the document it granted them to (AddressGrants.h).
inline constexpr const char* kLocalFileScheme = "quillmere-file";

// True for a local file's URI whose path is not UTF-8.
bool is_non_utf8_file_uri(const std::string& uri);

// The address the engine loads for such a file, granted under `token`: the path under
// kLocalFileScheme, which uri_to_location turns back, though the program serves what the token
// names.
std::string local_file_address(const std::string& token, const std::string& path);

}  // namespace qm
