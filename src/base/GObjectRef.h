#pragma once
// Ownership of GObject references and of signal handlers connected from C++ to C objects.

#include <glib-object.h>

#include <utility>

namespace qm {

// One strong reference to a GObject, released with the owner.
template <class T>
class GObjectRef {
public:
    GObjectRef() = default;
    // Takes over a reference the caller already owns ("transfer full").
    static GObjectRef adopt(T* object) { return GObjectRef(object); }
    // Adds a reference of our own ("transfer none").
    static GObjectRef share(T* object) {
        if (object) g_object_ref(object);
        return GObjectRef(object);
    }
    // Takes a new widget's floating reference, or adds one.
    static GObjectRef sink(T* object) {
        if (object) g_object_ref_sink(object);
        return GObjectRef(object);
    }

    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectRef& operator=(GObjectRef&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    ~GObjectRef() { reset(); }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset() {
        if (object_) g_object_unref(std::exchange(object_, nullptr));
    }

private:
    explicit GObjectRef(T* object) : object_(object) {}
    T* object_ = nullptr;
};

// A handler connected to a GObject's signal, disconnected when this goes. It keeps the object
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
            disconnect();
            instance_ = std::move(other.instance_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~SignalHandler() { disconnect(); }

    void disconnect() {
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

}  // namespace qm
