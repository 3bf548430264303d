/*
 * Parses an address and looks its port up in a fixed table by binary search, so the table must
 * stay in ascending order and its declared size must match its entries.
 */
#include "browser/address/RestrictedPort.h"

#include <glib.h>

#include <algorithm>
#include <array>

namespace qm {
namespace {

// The Fetch standard's list, which WebKit follows.
constexpr std::array<int, 82> kRestrictedPorts{
    1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,
    42,   43,   53,   69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,
    111,  113,  115,  117,  119,  123,  135,  137,  139,  143,  161,  179,  389,  427,
    465,  512,  513,  514,  515,  526,  530,  531,  532,  540,  548,  554,  556,  563,
    587,  601,  636,  989,  990,  993,  995,  1719, 1720, 1723, 2049, 3659, 4045, 4190,
    5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080};

}  // namespace

bool has_restricted_port(const std::string& uri) {
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    // An address that GLib cannot parse counts as not restricted.
    if (!parsed) return false;
    const char* scheme = g_uri_get_scheme(parsed);
    // This is -1 when the address names no port, which `port > 0` below turns away.
    const int port = g_uri_get_port(parsed);
    // Worked out before the unref, since `scheme` points into the parsed address.
    const bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 ||
                                g_ascii_strcasecmp(scheme, "https") == 0);
    g_uri_unref(parsed);
    return web && port > 0 &&
           std::binary_search(kRestrictedPorts.begin(), kRestrictedPorts.end(), port);
}

}  // namespace qm
