#pragma once
// Watches one folder (not its subfolders) for changes of names: an item created, deleted,
// renamed or moved in or out, or the folder itself going away. A burst of reports becomes one
// call, made a moment after the first of them.

#include "base/GHandles.h"

#include <gio/gio.h>

#include <functional>
#include <string>

namespace qm {

class FolderWatch {
public:
    using Changed = std::function<void()>;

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

    GObjectRef<GFileMonitor> monitor_;
    SignalHandler monitor_changed_;
    SourceId settle_;
    Changed changed_;
};

}  // namespace qm
