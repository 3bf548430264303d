#pragma once
// Web addresses as a browser shows them (IRIs): percent-escapes of non-ASCII characters decoded,
// so that a Japanese path reads as itself, and encoded again before the engine gets them.

#include <string>

namespace qm {

// `uri` with each escaped UTF-8 sequence of a character outside ASCII decoded, except where the
// character would mislead or vanish when shown: controls, spaces, invisible and bidirectional
// formatting characters, and anything that is not valid UTF-8. Escaped ASCII (%20, %2F, %25...)
// always stays, since decoding it would change what the address means.
std::string shown_address(const std::string& uri);

// What is sent for an address typed or picked: every byte outside ASCII of a web address
// percent-encoded past its host, which is left to the engine (it has rules for names). Other
// text (paths, other schemes) is left as it is.
std::string sent_address(const std::string& text);

}  // namespace qm
