#pragma once
// Watches one folder (not its subfolders) for changes of names: an item created, deleted,
// renamed or moved in or out, or the folder itself going away. A burst of reports becomes one
// call, made a moment after the first of them.

#include "platform/GHandles.h"

#include <gio/gio.h>

#include <functional>
#include <string>

namespace qm {

class TFolderWatch {
public:
    using TChanged = std::function<void()>;

    TFolderWatch() = default;
    ~TFolderWatch() { Stop(); }
    TFolderWatch(const TFolderWatch&) = delete;
    TFolderWatch& operator=(const TFolderWatch&) = delete;

    // Watches `folder` instead of whatever was watched; a folder that cannot be watched is not.
    void Watch(const std::string& folder, TChanged changed);
    void Stop();

    // How long reports are gathered before they are handed on as one.
    static constexpr guint kSettleMilliseconds = 60;

private:
    static void OnMonitorEvent(GFileMonitor* monitor, GFile* file, GFile* other,
                               GFileMonitorEvent event, gpointer self);
    static gboolean OnSettled(gpointer self);

    TGObject<GFileMonitor> monitor_;
    gulong handler_ = 0;
    TSourceId settle_;
    TChanged changed_;
};

}  // namespace qm
