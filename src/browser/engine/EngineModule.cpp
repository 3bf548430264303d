/*
 * Exports the entry through which a loader obtains the browser maker, or null when its version
 * string is missing or differs from this module's.
 */
#include "browser/EngineEntry.h"
#include "browser/engine/WebKitBrowser.h"

#include <cstring>

namespace {

std::unique_ptr<qm::Browser> make_browser() { return std::make_unique<qm::WebKitBrowser>(); }

const qm::EngineEntry kEntry{make_browser};

}  // namespace

extern "C" __attribute__((visibility("default"))) const qm::EngineEntry* quillmere_engine_entry(
    const char* version) {
    return version && std::strcmp(version, QM_PAGE_GUARD_VERSION) == 0 ? &kEntry : nullptr;
}
