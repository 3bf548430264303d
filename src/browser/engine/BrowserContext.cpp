/*
 * Holds the engine objects the whole program shares: the web context, the autoplay policy and the
 * rule that blocks WebSockets. Each is made on first use and kept. The rule compiles
 * asynchronously, so keep_sockets_local either attaches the finished filter or queues the manager,
 * and on_socket_filter_saved serves the queue; let_sockets_out undoes either case. The queue and
 * the filter have no lock, so these calls belong on the thread whose main loop delivers that
 * callback.
 */
#include "browser/engine/BrowserContext.h"

#include "base/Errors.h"
#include "base/GHandles.h"
#include "browser/engine/PageGuardMessages.h"
#include "browser/engine/TempFolder.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

namespace qm {
namespace {

// Expects `folder` without a trailing slash: the character after it must be "/", so that
// "/build-old/x" is not taken to be inside "/build".
bool is_inside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

GObjectRef<WebKitWebContext> make_context() {
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, kWebProcessMemoryLimitMb);
    // The threshold is a fraction of the limit, so 1.0 ends a process at the full 2048 MB; the
    // interval below is in seconds.
    webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(memory, 1.0);
    // An ephemeral data manager: storage, cookies and cache live in memory and go with us.
    auto data =
        GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
    // Both properties can be set only at construction, hence g_object_new. The context keeps its
    // own copy of the settings, so ours is freed right after.
    auto context = GObjectRef<WebKitWebContext>::adopt(
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(),
                                        "memory-pressure-settings", memory, nullptr)));
    webkit_memory_pressure_settings_free(memory);
    // WebKit wants the sandbox chosen before the first web process starts, so it is done here,
    // before anyone else gets the context.
    webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
    webkit_web_context_set_web_extensions_directory(context.get(), page_guard_folder().c_str());
    return context;
}

// Both conditions must hold: the request is for ws: or wss:, and the top page is a file:, about:
// or data: address. Sockets of http and https pages do not match.
constexpr const char* kSocketRule =
    R"([{"trigger": {"url-filter": "^wss?:", "if-top-url": ["^file:", "^about:", "^data:"]},)"
    R"( "action": {"type": "block"}}])";

// The folder the rule is compiled in: removed once the rule is made, or when the process ends
// before that.
std::unique_ptr<TempFolder> rules_folder;

// The rule is compiled once, asynchronously; views made meanwhile get it when it is ready.
struct SocketFilter {
    GObjectRef<WebKitUserContentFilterStore> store;
    // Null until the compilation has finished; the functions below read it as "not ready yet".
    GObjectRef<WebKitUserContentFilter> filter;
    // Holds references, so that a manager is still there when the callback reaches it.
    std::vector<GObjectRef<WebKitUserContentManager>> waiting;
};

void on_socket_filter_saved(GObject* store, GAsyncResult* result, gpointer data) {
    auto& socket = *static_cast<SocketFilter*>(data);
    GErrorPtr error;
    socket.filter =
        GObjectRef<WebKitUserContentFilter>::adopt(webkit_user_content_filter_store_save_finish(
            WEBKIT_USER_CONTENT_FILTER_STORE(store), result, out_ptr(error)));
    if (!socket.filter) g_warning("the socket rule was not compiled: %s", error->message);
    // The compiled rule stays mapped in memory for the views to come; its folder goes now, as
    // the store that made it is never used again.
    socket.store.reset();
    rules_folder.reset();
    for (auto& manager : socket.waiting) {
        if (socket.filter)
            webkit_user_content_manager_add_filter(manager.get(), socket.filter.get());
    }
    socket.waiting.clear();
}

SocketFilter& socket_filter() {
    // The first call starts the compilation and later ones return the same object. It is never
    // deleted, as the pending callback holds a bare pointer to it.
    static SocketFilter* socket = [] {
        auto* made = new SocketFilter;
        rules_folder = std::make_unique<TempFolder>("quillmere-rules-XXXXXX");
        made->store = GObjectRef<WebKitUserContentFilterStore>::adopt(
            webkit_user_content_filter_store_new(rules_folder->path().c_str()));
        // The bytes are not copied; that works because the rule is a string literal, which lives
        // as long as the program.
        GBytes* rule = g_bytes_new_static(kSocketRule, std::char_traits<char>::length(kSocketRule));
        webkit_user_content_filter_store_save(made->store.get(), "sockets", rule, nullptr,
                                              on_socket_filter_saved, made);
        g_bytes_unref(rule);
        return made;
    }();
    return *socket;
}

}  // namespace

void keep_sockets_local(WebKitUserContentManager* manager) {
    SocketFilter& socket = socket_filter();
    if (socket.filter)
        webkit_user_content_manager_add_filter(manager, socket.filter.get());
    else
        socket.waiting.push_back(GObjectRef<WebKitUserContentManager>::share(manager));
}

void let_sockets_out(WebKitUserContentManager* manager) {
    SocketFilter& socket = socket_filter();
    if (socket.filter) webkit_user_content_manager_remove_filter(manager, socket.filter.get());
    // A manager still in the queue must leave it, or the callback would add the rule after the
    // page had been allowed the network.
    std::erase_if(socket.waiting, [&](auto& waiting) { return waiting.get() == manager; });
}

std::string socket_rule_folder() { return rules_folder ? rules_folder->path() : std::string(); }

// The static keeps the reference; callers borrow the pointer and must not release it.
WebKitWebContext* browser_context() {
    static GObjectRef<WebKitWebContext> context = make_context();
    return context.get();
}

WebKitWebsitePolicies* browser_website_policies() {
    static auto policies = GObjectRef<WebKitWebsitePolicies>::adopt(WEBKIT_WEBSITE_POLICIES(
        g_object_new(WEBKIT_TYPE_WEBSITE_POLICIES, "autoplay", WEBKIT_AUTOPLAY_DENY, nullptr)));
    return policies.get();
}

std::string page_guard_folder() {
    // The link names the running executable. The build tree's guard is used only if that lies
    // under QM_BUILD_DIR and the module exists there; an unreadable link falls through to the
    // installed folder.
    GCharPtr program(g_file_read_link("/proc/self/exe", nullptr));
    if (program && is_inside(program.get(), QM_BUILD_DIR) &&
        g_file_test((std::string(QM_BUILD_PAGE_GUARD_DIR) + "/" + kPageGuardModule).c_str(),
                    G_FILE_TEST_EXISTS))
        return QM_BUILD_PAGE_GUARD_DIR;
    return QM_INSTALLED_PAGE_GUARD_DIR;
}

}  // namespace qm
