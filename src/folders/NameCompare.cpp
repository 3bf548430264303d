/*
 * Case-folds both names and then collates them, so equality is the locale's rather than that of
 * the folded bytes.
 */
#include "folders/NameCompare.h"

#include "platform/GHandles.h"

namespace qm {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    // GLib's folding and collation need valid UTF-8, so both names are checked first.
    if (!g_utf8_validate(a.data(), static_cast<gssize>(a.size()), nullptr) ||
        !g_utf8_validate(b.data(), static_cast<gssize>(b.size()), nullptr))
        return a == b;
    TGString foldedA(g_utf8_casefold(a.data(), static_cast<gssize>(a.size())));
    TGString foldedB(g_utf8_casefold(b.data(), static_cast<gssize>(b.size())));
    return g_utf8_collate(foldedA.get(), foldedB.get()) == 0;
}

}  // namespace qm
