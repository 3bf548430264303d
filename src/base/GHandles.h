#pragma once
// Owning handles for the GLib and GIO objects that our code holds through the C API.

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <utility>

namespace qm {

struct GFreeDeleter {
    void operator()(gpointer data) const { g_free(data); }
};
// text allocated by GLib.
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GObjectUnrefDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// A reference to a GObject, dropped with the handle.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnrefDeleter>;

// A second reference to `object`, for a handle of its own.
template <class T>
GObjectPtr<T> add_ref(T* object) {
    return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// A main-loop source attached by id (a timeout, an idle), removed with the handle unless it
// ended on its own first; whoever ends it on its own calls release().
class SourceId {
public:
    SourceId() = default;
    explicit SourceId(guint id) : id_(id) {}
    ~SourceId() { remove(); }
    SourceId(SourceId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    SourceId& operator=(SourceId&& other) noexcept {
        if (this != &other) {
            remove();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    SourceId(const SourceId&) = delete;
    SourceId& operator=(const SourceId&) = delete;

    bool active() const { return id_ != 0; }
    void remove() {
        if (id_) g_source_remove(std::exchange(id_, 0));
    }
    void release() { id_ = 0; }

private:
    guint id_ = 0;
};

}  // namespace qm
