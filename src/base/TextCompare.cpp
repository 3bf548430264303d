/*
 * Compares two texts by their case-folded forms when both are valid UTF-8, and byte for byte
 * otherwise.
 */
#include "base/TextCompare.h"

#include <glib.h>

#include <memory>

namespace qm {
namespace {

struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

GCharPtr case_folded(const std::string& s) {
    return GCharPtr(g_utf8_casefold(s.data(), static_cast<gssize>(s.size())));
}

bool is_utf8(const std::string& s) {
    return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr);
}

}  // namespace

bool same_text_ignoring_case(const std::string& a, const std::string& b) {
    // This test has to come first, because g_utf8_casefold expects valid UTF-8.
    if (!is_utf8(a) || !is_utf8(b)) return a == b;
    return std::string(case_folded(a).get()) == case_folded(b).get();
}

}  // namespace qm
