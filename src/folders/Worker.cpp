#include "folders/Worker.h"

#include "base/Errors.h"
#include "base/GHandles.h"

#include <gio/gio.h>

#include <utility>

namespace qm {
namespace {

struct WorkerTask {
    std::function<void()> work;
    std::function<void()> done;
};

void on_worker_done(GObject*, GAsyncResult* result, gpointer) {
    auto* task = static_cast<WorkerTask*>(g_task_get_task_data(G_TASK(result)));
    // Let go of here, on the main thread, whichever thread lets go of the task last.
    std::function<void()> done = std::move(task->done);
    if (done) guarded(done);
}

}  // namespace

void run_on_worker(std::function<void()> work, std::function<void()> done) {
    // The callback runs in the main context that is the thread's default now.
    auto task = GObjectRef<GTask>::adopt(g_task_new(nullptr, nullptr, on_worker_done, nullptr));
    g_task_set_task_data(task.get(), new WorkerTask{std::move(work), std::move(done)},
                         [](gpointer data) { delete static_cast<WorkerTask*>(data); });
    g_task_run_in_thread(task.get(), [](GTask* self, gpointer, gpointer data, GCancellable*) {
        auto* taken = static_cast<WorkerTask*>(data);
        quietly([&] { std::exchange(taken->work, nullptr)(); });
        g_task_return_boolean(self, TRUE);
    });
}

void WorkFinished::raise() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    raised_.notify_all();
}

bool WorkFinished::wait_for(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    return raised_.wait_for(lock, wait, [&] { return finished_; });
}

}  // namespace qm
