#pragma once
// Owning handles for what our code holds through GLib's C API and sigc++: a GObject reference,
// memory for g_free, a GError, a list of GObjects, a main-loop source, a GObject signal handler
// and a sigc++ connection. Each gives up what it holds when it goes, and all speak as
// std::unique_ptr does: reset() gives it up at once, release() (where it makes sense) lets go
// without giving it up, and a handle tests true while it holds something. An object reference
// copies by adding a reference; the others only move.

#include <glib-object.h>
#include <glib.h>
#include <sigc++/connection.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace qm {

// One strong reference to a GObject.
template <class T>
class GObjectRef {
public:
    using pointer = T*;

    GObjectRef() = default;
    // Takes over a reference the caller already owns ("transfer full").
    static GObjectRef adopt(T* object) { return GObjectRef(object); }
    // Adds a reference of our own ("transfer none").
    static GObjectRef share(T* object) { return GObjectRef(add_ref(object)); }
    // Takes a new widget's floating reference, or adds one.
    static GObjectRef sink(T* object) {
        if (object) g_object_ref_sink(object);
        return GObjectRef(object);
    }

    GObjectRef(const GObjectRef& other) : object_(add_ref(other.object_)) {}
    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectRef& operator=(const GObjectRef& other) {
        if (this != &other) *this = share(other.object_);
        return *this;
    }
    GObjectRef& operator=(GObjectRef&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ~GObjectRef() { reset(); }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset() {
        if (object_) g_object_unref(std::exchange(object_, nullptr));
    }
    // Hands our reference to the caller.
    T* release() { return std::exchange(object_, nullptr); }

private:
    explicit GObjectRef(T* object) : object_(object) {}
    static T* add_ref(T* object) {
        return object ? static_cast<T*>(g_object_ref(object)) : nullptr;
    }

    T* object_ = nullptr;
};

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
// Memory that GLib allocated for us: GFreePtr<T> for one item, GFreePtr<T[]> for an array.
template <class T>
using GFreePtr = std::unique_ptr<T, GFreeDeleter>;
// Text that GLib allocated for us.
using GCharPtr = GFreePtr<gchar>;

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// A list of GObjects, each holding a reference of ours (as GIO hands out file information).
struct GObjectListDeleter {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using GObjectListPtr = std::unique_ptr<GList, GObjectListDeleter>;

// A main-loop source attached by id (a timeout, an idle), removed with the handle unless it
// ended on its own first; whoever ends it on its own calls release().
class SourceId {
public:
    SourceId() = default;
    explicit SourceId(guint id) : id_(id) {}
    SourceId(SourceId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    SourceId& operator=(SourceId&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    SourceId(const SourceId&) = delete;
    SourceId& operator=(const SourceId&) = delete;
    ~SourceId() { reset(); }

    guint get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset() {
        if (id_) g_source_remove(std::exchange(id_, 0));
    }
    guint release() { return std::exchange(id_, 0); }

private:
    guint id_ = 0;
};

// A handler connected to a GObject's signal, disconnected with the handle. It keeps the object
// alive meanwhile, so the disconnection never touches a freed instance.
class SignalHandler {
public:
    SignalHandler() = default;
    SignalHandler(gpointer instance, const char* signal, GCallback callback, gpointer data)
        : instance_(GObjectRef<GObject>::share(G_OBJECT(instance))),
          id_(g_signal_connect(instance, signal, callback, data)) {}
    SignalHandler(SignalHandler&& other) noexcept
        : instance_(std::move(other.instance_)), id_(std::exchange(other.id_, 0)) {}
    SignalHandler& operator=(SignalHandler&& other) noexcept {
        if (this != &other) {
            reset();
            instance_ = std::move(other.instance_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    SignalHandler(const SignalHandler&) = delete;
    SignalHandler& operator=(const SignalHandler&) = delete;
    ~SignalHandler() { reset(); }

    gulong get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset() {
        if (instance_ && id_ && g_signal_handler_is_connected(instance_.get(), id_)) {
            g_signal_handler_disconnect(instance_.get(), id_);
        }
        id_ = 0;
        instance_.reset();
    }

private:
    GObjectRef<GObject> instance_;
    gulong id_ = 0;
};

// A sigc++ connection, disconnected with the handle. Assigning a new connection disconnects the
// one held before.
class ScopedConnection {
public:
    ScopedConnection() = default;
    // From a connection, or from what a plain sigc::signal's connect() returns.
    template <class Connected>
    requires std::is_constructible_v<sigc::connection, const Connected&> ScopedConnection(
        const Connected& connected)
        : connection_(connected) {}
    ScopedConnection(ScopedConnection&& other) noexcept
        : connection_(std::exchange(other.connection_, sigc::connection())) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            reset();
            connection_ = std::exchange(other.connection_, sigc::connection());
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { reset(); }

    // True while the slot is connected: false once it is disconnected, by us or on its own
    // (an idle handler that returned false).
    explicit operator bool() const { return connection_.connected(); }
    void reset() {
        connection_.disconnect();
        connection_ = sigc::connection();
    }

private:
    sigc::connection connection_;
};

// Passes a handle where a C function returns something through an out-parameter: the handle
// takes what the call leaves there (null included), as C++23's std::out_ptr does.
//   GErrorPtr error;
//   g_file_load_contents(file, nullptr, &data, &size, nullptr, out_ptr(error));
template <class Handle>
class OutPtr {
public:
    using pointer = typename Handle::pointer;

    explicit OutPtr(Handle& handle) : handle_(handle) {}
    OutPtr(const OutPtr&) = delete;
    OutPtr& operator=(const OutPtr&) = delete;
    ~OutPtr() {
        if constexpr (requires { Handle::adopt(raw_); }) {
            handle_ = Handle::adopt(raw_);
        } else {
            handle_.reset(raw_);
        }
    }

    operator pointer*() { return &raw_; }

private:
    Handle& handle_;
    pointer raw_ = nullptr;
};

template <class Handle>
OutPtr<Handle> out_ptr(Handle& handle) {
    return OutPtr<Handle>(handle);
}

}  // namespace qm
