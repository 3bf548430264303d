/*
 * Compares two texts regardless of letter case by folding both with GLib; if either is not valid
 * UTF-8, which the folding requires, only identical bytes count as the same.
 */
#include "platform/TextCompare.h"

#include <glib.h>

#include <memory>

namespace qm {
namespace {

struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

GCharPtr CaseFolded(const std::string& s) {
    return GCharPtr(g_utf8_casefold(s.data(), static_cast<gssize>(s.size())));
}

bool IsUtf8(const std::string& s) {
    return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr);
}

}  // namespace

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    if (!IsUtf8(a) || !IsUtf8(b)) return a == b;
    return std::string(CaseFolded(a).get()) == CaseFolded(b).get();
}

}  // namespace qm
