#pragma once
// What the engine gives the program: the browser of a pane. The program links none of WebKit:
// it loads the engine as a module of its own once its window is drawn (tests link it in), and
// finds this entry in it by name.

#include "browser/Browser.h"

#include <memory>

namespace qm {

struct EngineEntry {
    std::unique_ptr<Browser> (*make_browser)();
};

// The engine's one exported function: its entry, or null when `version` is not the version it
// was built as (a module of another build would meet the program's code on other terms).
using EngineEntryFunction = const EngineEntry* (*)(const char* version);
inline constexpr const char kEngineEntryName[] = "quillmere_engine_entry";
inline constexpr const char kEngineModuleName[] = "quillmere-engine.so";

}  // namespace qm

extern "C" const qm::EngineEntry* quillmere_engine_entry(const char* version);
