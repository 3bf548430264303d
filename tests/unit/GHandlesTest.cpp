// The ownership handles: what a copy, a move and a reset do to what each one holds. Objects are
// watched through weak pointers, sources and handlers through GLib's own look-ups; a handle that
// forgot to give something up shows in the leak check these tests also run under.
#include "base/GHandles.h"

#include <gtest/gtest.h>

#include <sigc++/signal.h>

#include <type_traits>

namespace {

using qm::GObjectRef;

// A new GObject, its first reference owned by whoever takes `raw()`, and whether it still lives.
class Tracked {
public:
    // Holds no reference of its own, so the counts seen in the tests are those of the handles
    // alone. GLib sets watch_ to null when the object dies.
    Tracked() : object_(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr))), watch_(object_) {
        g_object_add_weak_pointer(object_, &watch_);
    }
    ~Tracked() {
        // If the object outlives this watcher, GLib must forget the address of watch_, or it would
        // later write into a member that is gone.
        if (alive()) g_object_remove_weak_pointer(object_, &watch_);
    }
    // GLib knows watch_ by its address, which a copy would not share.
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    GObject* raw() const { return object_; }
    bool alive() const { return watch_ != nullptr; }
    // The count lies inside the object, so it is read only while the object lives.
    guint refs() const { return alive() ? object_->ref_count : 0u; }

private:
    // Declared before watch_, whose initial value is taken from it. It keeps the old address after
    // the object has died.
    GObject* object_;
    gpointer watch_;
};

TEST(GObjectRef, AdoptShareAndSinkTakeTheRightNumberOfReferences) {
    Tracked object;
    {
        auto adopted = GObjectRef<GObject>::adopt(object.raw());
        EXPECT_EQ(object.refs(), 1u);
        {
            auto shared = GObjectRef<GObject>::share(object.raw());
            EXPECT_EQ(object.refs(), 2u);
            EXPECT_EQ(shared.get(), adopted.get());
        }
        EXPECT_EQ(object.refs(), 1u);
    }
    EXPECT_FALSE(object.alive());

    Tracked floating;
    // Turns the object's only reference into a floating one. Sinking takes that over without
    // adding to it, so the count stays 1.
    g_object_force_floating(floating.raw());
    {
        auto sunk = GObjectRef<GObject>::sink(floating.raw());
        EXPECT_FALSE(g_object_is_floating(floating.raw()));
        EXPECT_EQ(floating.refs(), 1u) << "the floating reference became ours";
    }
    EXPECT_FALSE(floating.alive());

    EXPECT_FALSE(GObjectRef<GObject>::share(nullptr));
    EXPECT_FALSE(GObjectRef<GObject>::sink(nullptr));
}

TEST(GObjectRef, CopyAddsAReferenceAndMoveHandsItOver) {
    Tracked object;
    auto first = GObjectRef<GObject>::adopt(object.raw());
    GObjectRef<GObject> copy(first);
    EXPECT_EQ(object.refs(), 2u);
    GObjectRef<GObject> assigned;
    assigned = copy;
    EXPECT_EQ(object.refs(), 3u);
    const GObjectRef<GObject>& same = assigned;
    // Both sides are the same handle, so it must not lose its reference or gain a second one.
    assigned = same;
    EXPECT_EQ(object.refs(), 3u) << "assigned to itself";

    GObjectRef<GObject> moved(std::move(copy));
    EXPECT_FALSE(copy);
    EXPECT_EQ(object.refs(), 3u);
    // Three references become two: the target drops its own and takes over that of the source,
    // which is left empty.
    assigned = std::move(moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(object.refs(), 2u) << "the reference it held before went";

    Tracked other;
    assigned = GObjectRef<GObject>::adopt(other.raw());
    EXPECT_EQ(object.refs(), 1u);
    first.reset();
    EXPECT_FALSE(first);
    EXPECT_FALSE(object.alive());

    GObject* released = assigned.release();
    EXPECT_FALSE(assigned);
    EXPECT_TRUE(other.alive()) << "released, not dropped";
    // After release() nobody owns the reference any more; adopting it again lets it be dropped at
    // the end of the test.
    auto again = GObjectRef<GObject>::adopt(released);
}

TEST(GFreePtr, OutPtrTakesWhatTheCallLeaves) {
    qm::GCharPtr host;
    qm::GCharPtr path(g_filename_from_uri("file://example.org/tmp/a", qm::out_ptr(host), nullptr));
    ASSERT_TRUE(path && host);
    EXPECT_STREQ(host.get(), "example.org");
    EXPECT_STREQ(path.get(), "/tmp/a");
    qm::GCharPtr local(g_filename_from_uri("file:///tmp/b", qm::out_ptr(host), nullptr));
    EXPECT_FALSE(host) << "the call left no host, and the old one went";

    qm::GCharPtr moved = std::move(path);
    EXPECT_FALSE(path);
    // The handle frees what it is given, so it gets a heap copy and not the literal itself.
    moved.reset(g_strdup("new"));
    EXPECT_STREQ(moved.get(), "new");

    qm::GFreePtr<gint[]> numbers(g_new0(gint, 4));
    numbers[3] = 1;
    numbers.reset();
    EXPECT_FALSE(numbers);
    static_assert(!std::is_copy_constructible_v<qm::GCharPtr>);
}

TEST(GErrorPtr, TakesAnErrorFromACallAndGivesItUp) {
    qm::GErrorPtr error;
    // The call fails and leaves this null, so there is nothing to free.
    gchar* contents = nullptr;
    EXPECT_FALSE(
        g_file_get_contents("/nonexistent/quillmere", &contents, nullptr, qm::out_ptr(error)));
    ASSERT_TRUE(error);
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
    qm::GErrorPtr moved = std::move(error);
    EXPECT_FALSE(error);
    moved.reset();
    EXPECT_FALSE(moved);
}

TEST(GObjectListPtr, DropsEveryObjectWithTheList) {
    Tracked a, b;
    // g_list_prepend() takes no references, so the list carries the objects' first ones and the
    // handle becomes responsible for them as well as for the list nodes.
    qm::GObjectListPtr list(g_list_prepend(g_list_prepend(nullptr, a.raw()), b.raw()));
    qm::GObjectListPtr moved = std::move(list);
    EXPECT_FALSE(list);
    EXPECT_TRUE(a.alive() && b.alive());
    moved.reset();
    EXPECT_FALSE(a.alive() || b.alive());
}

TEST(OutPtr, AGObjectOutParameterIsAdopted) {
    Tracked object;
    // Acts like a C function that hands its caller a reference: it writes the pointer without
    // adding to the count. The count of 1 below shows that the handle added none either.
    auto hand_out = [&](GObject** out) { *out = object.raw(); };
    GObjectRef<GObject> ref;
    hand_out(qm::out_ptr(ref));
    EXPECT_EQ(ref.get(), object.raw());
    EXPECT_EQ(object.refs(), 1u);
    ref.reset();
    EXPECT_FALSE(object.alive());
}

// Zero is never a valid source id and GLib complains if asked for it, so it is ruled out first.
// The null context is the default one, where the timeouts below are attached.
bool attached(guint id) { return id && g_main_context_find_source_by_id(nullptr, id) != nullptr; }

// With an hour's delay and no main loop running, the timeouts serve only as sources to look up.
gboolean never_runs(gpointer) { return G_SOURCE_CONTINUE; }

TEST(SourceId, RemovesItsSourceUnlessReleased) {
    static_assert(!std::is_copy_constructible_v<qm::SourceId> &&
                  !std::is_copy_assignable_v<qm::SourceId>);
    guint id = 0;
    {
        qm::SourceId source(g_timeout_add_seconds(3600, never_runs, nullptr));
        id = source.get();
        EXPECT_TRUE(source && attached(id));
        qm::SourceId moved(std::move(source));
        EXPECT_FALSE(source);
        qm::SourceId assigned(g_timeout_add_seconds(3600, never_runs, nullptr));
        // Noted before the assignment, since afterwards the handle knows only the id it took over.
        guint replaced = assigned.get();
        assigned = std::move(moved);
        EXPECT_FALSE(attached(replaced)) << "the source it held before was removed";
        EXPECT_TRUE(attached(id));
    }
    EXPECT_FALSE(attached(id));

    qm::SourceId source(g_timeout_add_seconds(3600, never_runs, nullptr));
    id = source.release();
    EXPECT_FALSE(source);
    EXPECT_TRUE(attached(id)) << "released, not removed";
    // A temporary handle takes the released id and removes the source, which would otherwise stay
    // in the default context.
    qm::SourceId(id).reset();
    EXPECT_FALSE(attached(id));
}

void on_notify(GObject*, GParamSpec*, gpointer) {}

TEST(SignalHandler, DisconnectsAndKeepsTheObjectAliveMeanwhile) {
    static_assert(!std::is_copy_constructible_v<qm::SignalHandler>);
    Tracked object;
    auto owner = GObjectRef<GObject>::adopt(object.raw());
    qm::SignalHandler handler(object.raw(), "notify", G_CALLBACK(on_notify), nullptr);
    // Kept apart because the handle no longer has the id after its reset.
    const gulong id = handler.get();
    EXPECT_TRUE(handler && g_signal_handler_is_connected(object.raw(), id));
    owner.reset();
    EXPECT_TRUE(object.alive()) << "the handler holds the object";

    qm::SignalHandler moved(std::move(handler));
    EXPECT_FALSE(handler);
    handler = std::move(moved);
    // The handler held the last reference, so a new owner is needed before it lets go; otherwise
    // the checks below would use an object that has died.
    owner = GObjectRef<GObject>::share(object.raw());
    handler.reset();
    EXPECT_FALSE(handler);
    EXPECT_FALSE(g_signal_handler_is_connected(object.raw(), id));
    EXPECT_EQ(object.refs(), 1u) << "the handler let the object go";
}

TEST(ScopedConnection, DisconnectsWhenItGoesOrIsReplaced) {
    static_assert(!std::is_copy_constructible_v<qm::ScopedConnection>);
    sigc::signal<void()> signal;
    int first = 0, second = 0;
    {
        qm::ScopedConnection connection = signal.connect([&] { ++first; });
        signal.emit();
        qm::ScopedConnection moved(std::move(connection));
        EXPECT_FALSE(connection);
        EXPECT_TRUE(moved);
        signal.emit();
        // Two emissions have brought first to 2. The assignment disconnects that slot, so the next
        // emission raises only second.
        moved = signal.connect([&] { ++second; });
        signal.emit();
        EXPECT_EQ(first, 2) << "replaced, so disconnected";
        EXPECT_EQ(second, 1);
    }
    signal.emit();
    EXPECT_EQ(second, 1) << "gone, so disconnected";

    qm::ScopedConnection connection = signal.connect([&] { ++first; });
    connection.reset();
    EXPECT_FALSE(connection);
    signal.emit();
    EXPECT_EQ(first, 2);

    // Copies of a sigc::connection refer to the same slot, so disconnecting one shows in the
    // other, and the handle must report the slot's present state.
    sigc::connection plain = signal.connect([] {});
    connection = plain;
    plain.disconnect();
    EXPECT_FALSE(connection) << "disconnected elsewhere";
}

}  // namespace
