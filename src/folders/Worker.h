#pragma once
// The one way the folder code does work off the main thread: GIO's shared pool of worker
// threads (GTask), which grows when its threads are held up, so that a hung mount holds up no
// other reading for long.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace qm {

// Runs `work` on a worker, where it touches only what it owns; then `done`, when given, from
// the main loop of the thread that called this (from where it is called, the default one).
// What either throws is caught: a worker's quietly, `done`'s reported as a handler's would be.
void run_on_worker(std::function<void()> work, std::function<void()> done = nullptr);

// Lets go of something large on a worker: freeing 100,000 rows costs the main loop tens of
// milliseconds it need not spend.
template <class T>
void release_on_worker(T&& held) {
    auto owned = std::make_shared<std::decay_t<T>>(std::forward<T>(held));
    run_on_worker([owned = std::move(owned)]() mutable { owned.reset(); });
}

// A flag that a worker raises when its work is over and that the main thread may wait a
// moment for, as the tree waits for a folder that a local disk reads in milliseconds.
class WorkFinished {
public:
    void raise();
    // Whether it was raised by the end of `wait`.
    bool wait_for(std::chrono::milliseconds wait);

private:
    std::mutex mutex_;
    std::condition_variable raised_;
    bool finished_ = false;
};

}  // namespace qm
