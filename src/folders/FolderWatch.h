#pragma once
// Watches one folder (not its subfolders) for changes of its items: created, deleted, renamed,
// moved in or out, written to, or the folder itself going away. A burst of reports becomes one
// call, made a moment after the first of them, naming each item concerned once.

#include "base/GHandles.h"

#include <gio/gio.h>

#include <functional>
#include <set>
#include <string>

namespace qm {

struct FolderChanges {
    std::set<std::string> names;  // the items concerned, as they are named in the folder
    bool whole_folder = false;    // the folder itself went away or was replaced
};

class FolderWatch {
public:
    using Changed = std::function<void(FolderChanges)>;

    FolderWatch() = default;
    ~FolderWatch() { stop(); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches `folder` instead of whatever was watched; a folder that cannot be watched is not.
    void watch(const std::string& folder, Changed changed);
    void stop();

    // How long reports are gathered before they are handed on as one.
    static constexpr guint kSettleMilliseconds = 60;

private:
    static void on_monitor_event(GFileMonitor* monitor, GFile* file, GFile* other,
                                 GFileMonitorEvent event, gpointer self);
    static gboolean on_settled(gpointer self);

    void note(GFile* file);

    GObjectRef<GFile> folder_;
    GObjectRef<GFileMonitor> monitor_;
    FolderChanges changes_;
    SignalHandler monitor_changed_;
    SourceId settle_;
    Changed changed_;
};

}  // namespace qm
