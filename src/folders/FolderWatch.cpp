#include "folders/FolderWatch.h"

#include "base/Errors.h"

namespace qm {

void FolderWatch::watch(const std::string& folder, Changed changed) {
    stop();
    auto file = GObjectRef<GFile>::adopt(g_file_new_for_path(folder.c_str()));
    monitor_ = GObjectRef<GFileMonitor>::adopt(
        g_file_monitor_directory(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
    if (!monitor_) return;
    changed_ = std::move(changed);
    monitor_changed_ = SignalHandler(monitor_.get(), "changed", G_CALLBACK(on_monitor_event), this);
}

void FolderWatch::stop() {
    settle_.reset();
    monitor_changed_.reset();
    if (monitor_) {
        g_file_monitor_cancel(monitor_.get());
        monitor_.reset();
    }
    changed_ = nullptr;
}

void FolderWatch::on_monitor_event(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event,
                                   gpointer self) {
    switch (event) {
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_RENAMED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
    case G_FILE_MONITOR_EVENT_MOVED:
    case G_FILE_MONITOR_EVENT_UNMOUNTED: break;
    default: return;  // contents and attributes: the names are unchanged
    }
    auto* watch = static_cast<FolderWatch*>(self);
    if (!watch->settle_)
        watch->settle_ = SourceId(g_timeout_add(kSettleMilliseconds, on_settled, self));
}

gboolean FolderWatch::on_settled(gpointer self) {
    auto* watch = static_cast<FolderWatch*>(self);
    watch->settle_.release();
    guarded([&] {
        if (watch->changed_) watch->changed_();
    });
    return G_SOURCE_REMOVE;
}

}  // namespace qm
