/*
 * Watches one folder at a time and reports its changes in batches. Monitor events are gathered by
 * note() into changes_, and the first of a batch starts a timer; when it fires, on_settled passes
 * the batch to the callback. Calling watch() again first drops the old monitor, callback and any
 * unreported changes through stop().
 */
#include "folders/FolderWatch.h"

#include "base/Errors.h"

#include <cstring>
#include <utility>

namespace qm {

void FolderWatch::watch(const std::string& folder, Changed changed) {
    stop();
    folder_ = GObjectRef<GFile>::adopt(g_file_new_for_path(folder.c_str()));
    monitor_ = GObjectRef<GFileMonitor>::adopt(
        g_file_monitor_directory(folder_.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
    // Without a monitor the callback is not kept, and no change is ever reported.
    if (!monitor_) return;
    changed_ = std::move(changed);
    monitor_changed_ = SignalHandler(monitor_.get(), "changed", G_CALLBACK(on_monitor_event), this);
}

void FolderWatch::stop() {
    // The timer and the signal handler hold a bare pointer to this object, so they go before the
    // state they use.
    settle_.reset();
    monitor_changed_.reset();
    if (monitor_) {
        g_file_monitor_cancel(monitor_.get());
        monitor_.reset();
    }
    changed_ = nullptr;
    changes_ = FolderChanges{};
    folder_.reset();
}

void FolderWatch::note(GFile* file) {
    if (!file) return;
    // The folder itself has no relative path and is told by g_file_equal; anything deeper has a
    // slash in its path and is ignored.
    GCharPtr name(g_file_get_relative_path(folder_.get(), file));
    if (name && !std::strchr(name.get(), '/'))
        changes_.names.insert(name.get());
    else if (g_file_equal(file, folder_.get()))
        changes_.whole_folder = true;
}

void FolderWatch::on_monitor_event(GFileMonitor*, GFile* file, GFile* other,
                                   GFileMonitorEvent event, gpointer self) {
    auto* watch = static_cast<FolderWatch*>(self);
    switch (event) {
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED: watch->note(file); break;
    case G_FILE_MONITOR_EVENT_RENAMED:
    case G_FILE_MONITOR_EVENT_MOVED:
        watch->note(file);
        watch->note(other);
        break;
    case G_FILE_MONITOR_EVENT_UNMOUNTED: watch->changes_.whole_folder = true; break;
    default: return;  // writes in progress: their end is reported
    }
    // Later events do not restart the timer, so steady activity cannot put off the report.
    if (!watch->settle_)
        watch->settle_ = SourceId(g_timeout_add(kSettleMilliseconds, on_settled, self));
}

gboolean FolderWatch::on_settled(gpointer self) {
    auto* watch = static_cast<FolderWatch*>(self);
    // Returning G_SOURCE_REMOVE ends the source, so its id is only given up here. This comes
    // before the callback, which may itself start a new watch.
    watch->settle_.release();
    FolderChanges changes = std::exchange(watch->changes_, FolderChanges{});
    guarded([&] {
        if (watch->changed_) watch->changed_(std::move(changes));
    });
    return G_SOURCE_REMOVE;
}

}  // namespace qm
