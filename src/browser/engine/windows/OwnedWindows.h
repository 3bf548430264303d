#pragma once
// Windows that the browser layer opens on its own (pop-up pages, print previews, its dialogs).
// Each is destroyed soon after it is hidden, and all of them with their owner.

#include "base/GHandles.h"

#include <gtkmm/window.h>

#include <memory>
#include <utility>
#include <vector>

namespace qm {

class OwnedWindows {
public:
    OwnedWindows() = default;
    OwnedWindows(const OwnedWindows&) = delete;
    OwnedWindows& operator=(const OwnedWindows&) = delete;
    ~OwnedWindows();

    template <class W, class... Args>
    W& add(Args&&... args) {
        auto window = std::make_unique<W>(std::forward<Args>(args)...);
        W& added = *window;
        keep(std::move(window));
        return added;
    }

    std::size_t count() const { return windows_.size(); }

private:
    void keep(std::unique_ptr<Gtk::Window> window);
    void retire(Gtk::Window* window);
    void destroy_retired();

    std::vector<std::unique_ptr<Gtk::Window>> windows_;
    std::vector<Gtk::Window*> retired_;
    ScopedConnection idle_;
};

}  // namespace qm
