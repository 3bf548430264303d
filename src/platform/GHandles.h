#pragma once
// Owning handles for the GLib and GIO objects that our code holds through the C API.

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <utility>

namespace qm {

struct TGFree {
    void operator()(gpointer data) const { g_free(data); }
};
// Text allocated by GLib.
using TGString = std::unique_ptr<gchar, TGFree>;

struct TGObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// A reference to a GObject, dropped with the handle.
template <class T>
using TGObject = std::unique_ptr<T, TGObjectUnref>;

// A second reference to `object`, for a handle of its own.
template <class T>
TGObject<T> AddRef(T* object) {
    return TGObject<T>(static_cast<T*>(g_object_ref(object)));
}

struct TGErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using TGError = std::unique_ptr<GError, TGErrorFree>;

// A main-loop source attached by id (a timeout, an idle), removed with the handle unless it
// ended on its own first; whoever ends it on its own calls Release().
class TSourceId {
public:
    TSourceId() = default;
    explicit TSourceId(guint id) : id_(id) {}
    ~TSourceId() { Remove(); }
    TSourceId(TSourceId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    TSourceId& operator=(TSourceId&& other) noexcept {
        if (this != &other) {
            Remove();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    TSourceId(const TSourceId&) = delete;
    TSourceId& operator=(const TSourceId&) = delete;

    bool Active() const { return id_ != 0; }
    void Remove() {
        if (id_) g_source_remove(std::exchange(id_, 0));
    }
    void Release() { id_ = 0; }

private:
    guint id_ = 0;
};

}  // namespace qm
