#pragma once
// What a page may load. A local page is untrusted content: it reads only its own folder and
// below, and reaches the network only once the person allows it; a web page loads as it likes.
// Judged in the engine's web process for every request a page makes.

#include <string>

namespace qm {

enum class RequestVerdict {
    kAllow,
    kRefuseLocal,    // a file outside the page's own folder, or on another host
    kRefuseNetwork,  // the network, from a page that is not a web page
};

// `page_uri` is the address of the page's main document, `request_uri` the address asked for.
// `media_address`, when not empty, is the one address the page plays its audio or video from: a
// player the program made for a local file, fed by the program's own server (MediaServer.h).
RequestVerdict judge_page_request(const std::string& page_uri, const std::string& request_uri,
                                  bool network_allowed, const std::string& media_address = {});

// True for http and https addresses: pages that are web pages.
bool is_web_address(const std::string& uri);

}  // namespace qm
