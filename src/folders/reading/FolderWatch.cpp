/*
 * Gathers a folder's change reports from a GIO monitor and hands them on by two timers: the first
 * report of a batch starts the short one, which passes the names on and starts the long one anew,
 * whose end closes the burst. The monitor is made on a worker and may arrive after watch() or
 * stop() has moved on, so it reaches the watch only through a shared Link, whose pointer stop()
 * sets to null.
 */
#include "folders/reading/FolderWatch.h"

#include "base/Errors.h"
#include "folders/Worker.h"

#include <cstring>
#include <memory>
#include <utility>

namespace qm {

namespace {

using LinkRef = std::shared_ptr<FolderWatch::Link>;

// Made on a worker: the monitor, already connected. Its reports are dispatched from the main
// loop, as it is made with no main context of the worker's own.
struct MonitorSetUp {
    GObjectRef<GFile> folder;
    LinkRef link;
    FolderWatch::Ready ready;  // touched on the main thread only
    GObjectRef<GFileMonitor> monitor;
};

void set_up_monitor(MonitorSetUp* setUp) {
    setUp->monitor = GObjectRef<GFileMonitor>::adopt(g_file_monitor_directory(
        setUp->folder.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
    // The handler has its own reference to the Link, freed with the closure, so a late report
    // still finds a Link when the watch is gone.
    if (setUp->monitor)
        g_signal_connect_data(
            setUp->monitor.get(), "changed", G_CALLBACK(FolderWatch::on_monitor_event),
            new LinkRef(setUp->link),
            [](gpointer link, GClosure*) { delete static_cast<LinkRef*>(link); }, GConnectFlags{});
}

}  // namespace

void FolderWatch::watch(const std::string& folder, Changed changed, Ready ready) {
    stop();
    folder_ = GObjectRef<GFile>::adopt(g_file_new_for_path(folder.c_str()));
    changed_ = std::move(changed);
    link_ = std::make_shared<Link>(Link{this});
    auto setUp = std::make_shared<MonitorSetUp>(MonitorSetUp{folder_, link_, std::move(ready), {}});
    run_on_worker([setUp] { set_up_monitor(setUp.get()); },
                  [setUp] {
                      FolderWatch* watch = setUp->link->watch;
                      if (!watch) {  // moved on meanwhile
                          if (setUp->monitor) g_file_monitor_cancel(setUp->monitor.get());
                          return;
                      }
                      // Null when no monitor could be made; `ready` runs all the same. It comes
                      // last, so that a stop() made from it finds the monitor to cancel.
                      watch->monitor_ = std::move(setUp->monitor);
                      if (setUp->ready) setUp->ready();
                  });
}

void FolderWatch::stop() {
    settle_.reset();
    quiet_.reset();
    burst_reports_ = 0;
    if (link_) link_->watch = nullptr;
    link_.reset();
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
    // In a folder /a, /a/b gives b and is noted; /a/b/c gives b/c and is passed over; /a itself
    // gives null and marks the whole folder.
    GCharPtr name(g_file_get_relative_path(folder_.get(), file));
    if (name && !std::strchr(name.get(), '/'))
        changes_.names.insert(name.get());
    else if (g_file_equal(file, folder_.get()))
        changes_.whole_folder = true;
}

void FolderWatch::on_monitor_event(GFileMonitor*, GFile* file, GFile* other,
                                   GFileMonitorEvent event, gpointer link) {
    FolderWatch* watch = (*static_cast<LinkRef*>(link))->watch;
    if (!watch) return;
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
    ++watch->burst_reports_;
    // Later reports do not put the timer off, so a steady stream is still handed on every 60 ms or
    // so.
    if (!watch->settle_)
        watch->settle_ = SourceId(g_timeout_add(kSettleMilliseconds, on_settled, watch));
}

gboolean FolderWatch::on_settled(gpointer self) {
    auto* watch = static_cast<FolderWatch*>(self);
    watch->settle_.release();
    FolderChanges changes = std::exchange(watch->changes_, FolderChanges{});
    // Set before the call, so that quiet() stays false during it and a stop() made from it ends
    // this timer too.
    watch->quiet_ = SourceId(g_timeout_add(kQuietMilliseconds, on_quiet, watch));
    guarded([&] {
        if (watch->changed_) watch->changed_(std::move(changes));
    });
    return G_SOURCE_REMOVE;
}

gboolean FolderWatch::on_quiet(gpointer self) {
    auto* watch = static_cast<FolderWatch*>(self);
    watch->quiet_.release();
    // The count starts over either way: 4,096 reports in one burst bring a check, two bursts of
    // 3,000 do not.
    if (std::exchange(watch->burst_reports_, 0) >= kBurstMayLoseReports) {
        FolderChanges check;
        check.check_all = true;
        guarded([&] {
            if (watch->changed_) watch->changed_(std::move(check));
        });
    }
    return G_SOURCE_REMOVE;
}

}  // namespace qm
