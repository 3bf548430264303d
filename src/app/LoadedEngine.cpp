// The engine as the installed program has it: a module beside the program, loaded on a worker
// while the window is built and drawn, so that WebKit's hundred-odd libraries are linked after
// the first frame rather than before it.

#include "app/Engine.h"
#include "browser/engine/guard/PageGuardFolder.h"
#include "folders/Worker.h"

#include <dlfcn.h>
#include <glib.h>
#include <glibmm/main.h>

#include <memory>
#include <utility>
#include <vector>

namespace qm {
namespace {

using Ready = std::function<void(const EngineEntry*, const std::string&)>;

struct Loading {
    bool started = false;
    bool done = false;
    const EngineEntry* entry = nullptr;
    std::string problem;
    std::vector<Ready> waiting;
};

Loading& loading() {
    static auto* state = new Loading;
    return *state;
}

std::string engine_module_path() {
    const std::string folder =
        find_program_folder(running_program_places(QM_INSTALLED_ENGINE_DIR, QM_BUILD_ENGINE_DIR),
                            "quillmere", kEngineModuleName);
    return folder.empty() ? std::string() : folder + "/" + kEngineModuleName;
}

// What the person reads in the pane when there is no engine to show pages with.
std::string unloaded_text(const std::string& detail) {
    return "ページを表示する部品（" + std::string(kEngineModuleName) +
           "）を読み込めませんでした。Quillmere を入れ直してください。\n\n" + detail;
}

// On the worker: the module found, loaded with everything it needs, and asked for its entry.
void load(const EngineEntry*& entry, std::string& problem) {
    const std::string path = engine_module_path();
    if (path.empty()) {
        problem = unloaded_text(std::string("見つかりません: ") + QM_INSTALLED_ENGINE_DIR);
        return;
    }
    // Never unloaded: the program runs on it until it ends. Its functions are bound as they are
    // first called, as the libraries linked to a program are.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        problem = unloaded_text(error ? error : path);
        return;
    }
    auto function = reinterpret_cast<EngineEntryFunction>(dlsym(module, kEngineEntryName));
    entry = function ? function(QM_VERSION) : nullptr;
    if (!entry) problem = unloaded_text(path + ": " + QM_VERSION + " 用ではありません");
}

}  // namespace

void start_loading_engine() {
    Loading& state = loading();
    if (std::exchange(state.started, true)) return;
    auto entry = std::make_shared<const EngineEntry*>(nullptr);
    auto problem = std::make_shared<std::string>();
    run_on_worker([entry, problem] { load(*entry, *problem); },
                  [entry, problem] {
                      Loading& loaded = loading();
                      loaded.done = true;
                      loaded.entry = *entry;
                      loaded.problem = *problem;
                      for (Ready& ready : std::exchange(loaded.waiting, {}))
                          ready(loaded.entry, loaded.problem);
                  });
}

void when_engine_ready(Ready ready) {
    start_loading_engine();
    Loading& state = loading();
    if (!state.done) {
        state.waiting.push_back(std::move(ready));
        return;
    }
    Glib::signal_idle().connect_once(
        [ready = std::move(ready)] { ready(loading().entry, loading().problem); });
}

}  // namespace qm
