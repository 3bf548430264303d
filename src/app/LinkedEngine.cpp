// The engine linked into the program, as the tests' programs have it.

#include "app/Engine.h"

#include <glibmm/main.h>

namespace qm {

void start_loading_engine() {}

void when_engine_ready(std::function<void(const EngineEntry*, const std::string& problem)> ready) {
    Glib::signal_idle().connect_once(
        [ready = std::move(ready)] { ready(quillmere_engine_entry(QM_VERSION), ""); });
}

}  // namespace qm
