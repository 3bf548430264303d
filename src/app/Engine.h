#pragma once
// How the program comes by its engine. The installed program loads it as a module, on a worker,
// while its window is built and drawn; the tests' programs have it linked in. Either way the
// pane gets it through when_engine_ready().

#include "browser/EngineEntry.h"

#include <functional>
#include <string>

namespace qm {

// Starts getting the engine; once is enough, and a second call does nothing.
void start_loading_engine();

// Runs `ready` from the main loop once the engine is there: with its entry, or with null and
// what went wrong, in words for the person.
void when_engine_ready(std::function<void(const EngineEntry*, const std::string& problem)> ready);

}  // namespace qm
