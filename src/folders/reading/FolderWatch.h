#pragma once
// Watches one folder (not its subfolders) for changes of its items: created, deleted, renamed,
// moved in or out, written to, or the folder itself going away. A burst of reports becomes one
// call, made a moment after the first of them, naming each item concerned once.
//
// The watch is set up on a worker thread: the kernel marks every child of the folder that it
// has in its cache when a watch is added, some 70 ms for a folder of a million items.
//
// The kernel drops reports that come faster than they are read once its queue is full (16,384
// by default), and GIO passes that on to nobody. So after a burst large enough to have filled a
// good part of that queue, once the folder has been quiet a while, the watch asks for every item
// to be compared with the folder.

#include "base/GHandles.h"

#include <gio/gio.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace qm {

struct FolderChanges {
    std::set<std::string> names;  // the items concerned, as they are named in the folder
    bool whole_folder = false;    // the folder itself went away or was replaced
    bool check_all = false;       // reports may have been lost: compare every item
};

class FolderWatch {
public:
    using Changed = std::function<void(FolderChanges)>;
    using Ready = std::function<void()>;

    FolderWatch() = default;
    ~FolderWatch() { stop(); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches `folder` instead of whatever was watched; a folder that cannot be watched is not.
    // `ready` runs from the main loop once changes are seen from then on (or the folder turned
    // out not to be watchable): what is read after it misses nothing.
    void watch(const std::string& folder, Changed changed, Ready ready);
    void stop();
    // Whether the folder has been quiet a while since the last report handed on: a burst is
    // over, and a check of every item asked for if it was large.
    bool quiet() const { return !settle_ && !quiet_; }

    // How long reports are gathered before they are handed on as one.
    static constexpr guint kSettleMilliseconds = 60;
    // Reports in one burst past which some may have been lost: a quarter of the kernel's
    // queue, which can fill while this process is kept from reading it.
    static constexpr std::size_t kBurstMayLoseReports = 4096;
    // How long the folder stays quiet before a burst counts as over.
    static constexpr guint kQuietMilliseconds = 500;

    // The tie between a monitor, which may be made after the watch moved on, and its watch.
    struct Link {
        FolderWatch* watch;  // main thread only; null once the watch has moved on
    };
    // The monitor's reports, `link` pointing to a shared Link.
    static void on_monitor_event(GFileMonitor* monitor, GFile* file, GFile* other,
                                 GFileMonitorEvent event, gpointer link);

private:
    static gboolean on_settled(gpointer self);
    static gboolean on_quiet(gpointer self);

    void note(GFile* file);

    GObjectRef<GFile> folder_;
    GObjectRef<GFileMonitor> monitor_;
    std::shared_ptr<Link> link_;
    FolderChanges changes_;
    SourceId settle_;
    SourceId quiet_;
    std::size_t burst_reports_ = 0;  // since the folder was last quiet
    Changed changed_;
};

}  // namespace qm
