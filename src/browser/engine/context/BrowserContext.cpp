/*
 * Builds the web context all views share and compiles two content filters that block requests by
 * the address of the top page. The first browser_context() call starts the compilation, then makes
 * the context with its memory limit, sandbox, page guard and schemes. The filters finish later,
 * from the main loop: until both are done, changes to a view's filters and callers waiting for
 * them share one queue, which then runs in order. That state has no lock, so everything here
 * belongs on the main thread.
 */
#include "browser/engine/context/BrowserContext.h"

#include "base/Errors.h"
#include "base/GHandles.h"
#include "browser/address/AddressGrants.h"
#include "browser/address/BrowserAddress.h"
#include "browser/address/PageRequestRule.h"
#include "browser/engine/context/TempFolder.h"
#include "browser/engine/guard/PageGuardFolder.h"
#include "browser/engine/guard/PageGuardMessages.h"
#include "browser/engine/schemes/FontScheme.h"
#include "browser/engine/schemes/LocalFileScheme.h"
#include "browser/engine/schemes/LocalResourceScheme.h"
#include "browser/engine/schemes/WholeTextScheme.h"
#include "previews/PreviewPage.h"
#include "previews/fonts/FontPage.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <array>
#include <memory>
#include <vector>

namespace qm {
namespace {

// Three of the handlers work from the one grants object that address_grants() returns, so a grant
// made through it is known to each; the local resource scheme gets the secret instead, the same
// one the guard receives in make_context().
void register_program_schemes(WebKitWebContext* context) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    register_whole_text_scheme(context, address_grants());
    register_local_file_scheme(context, address_grants());
    register_local_resource_scheme(context, guard_secret());
    register_font_scheme(context, address_grants());
    // Local schemes: no web page may load or link to them.
    for (const char* scheme :
         {kWholeTextScheme, kLocalFileScheme, kLocalResourceScheme, kFontScheme})
        webkit_security_manager_register_uri_scheme_as_local(security, scheme);
    // A custom scheme answers cross-origin requests made in CORS mode only when registered for
    // them; of the four, this is the only one that is.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kLocalResourceScheme);
}

// Runs once, from browser_context(). The sandbox, the guard's folder and its start-up data must be
// set before the first web process starts, as a process takes them on at its launch.
GObjectRef<WebKitWebContext> make_context() {
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, kWebProcessMemoryLimitMb);
    // The threshold is a fraction of the limit: 1.0 of 2048 MB ends a process at 2048 MB. The
    // interval below is in seconds.
    webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(memory, 1.0);
    // An ephemeral data manager: storage, cookies and cache live in memory and go with us.
    auto data =
        GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
    // Both properties can be given only at construction, hence g_object_new() with the settings
    // already filled in.
    auto context = GObjectRef<WebKitWebContext>::adopt(
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(),
                                        "memory-pressure-settings", memory, nullptr)));
    webkit_memory_pressure_settings_free(memory);
    webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
    const std::string guard = page_guard_folder();
    // With no folder, the engine looks nowhere, and the views lock their local pages down.
    if (!guard.empty())
        webkit_web_context_set_web_extensions_directory(context.get(), guard.c_str());
    // The guard reads the pair by position, secret first and version second, so a change here must
    // be matched there.
    webkit_web_context_set_web_extensions_initialization_user_data(
        context.get(), g_variant_new("(ss)", guard_secret().c_str(), kPageGuardVersion));
    register_program_schemes(context.get());
    return context;
}

// WebSockets never pass the guard: only a web page's own may go out.
constexpr const char* kSocketRule =
    R"([{"trigger": {"url-filter": "^wss?:", "unless-top-url": ["^https?:", "^blob:https?:"]},)"
    R"( "action": {"type": "block"}}])";

// Everything a page that is not a web page asks for, but its own data and the frames it makes
// of it; its own document still loads.
constexpr const char* kLockDownRule =
    R"([{"trigger": {"url-filter": ".*", "resource-type": ["image", "style-sheet", "script",)"
    R"( "font", "raw", "svg-document", "media", "popup", "ping", "fetch", "websocket", "other"],)"
    R"( "unless-top-url": ["^https?:", "^blob:https?:"]}, "action": {"type": "block"}},)"
    R"( {"trigger": {"url-filter": ".*", "resource-type": ["document"],)"
    R"( "load-context": ["child-frame"], "unless-top-url": ["^https?:", "^blob:https?:"]},)"
    R"( "action": {"type": "block"}},)"
    R"( {"trigger": {"url-filter": "^data:"}, "action": {"type": "ignore-previous-rules"}},)"
    R"( {"trigger": {"url-filter": "^blob:"}, "action": {"type": "ignore-previous-rules"}}])";

struct ContentRule {
    const char* name;
    const char* source;
    // Null until the rule is compiled, and for the rest of the run if that fails.
    GObjectRef<WebKitUserContentFilter> filter;
};

// The folder the rules are compiled in: removed once they are made, or when the process ends
// before that.
std::unique_ptr<TempFolder> rules_folder;

struct ContentRules {
    GObjectRef<WebKitUserContentFilterStore> store;
    std::array<ContentRule, 2> rules{ContentRule{"sockets", kSocketRule, {}},
                                     ContentRule{"lock-down", kLockDownRule, {}}};
    // Must equal the number of rules: each finished save takes one off, and the queue runs only at
    // zero.
    int waiting = 2;
    std::vector<std::function<void()>> ready;
    ContentRule& sockets() { return rules[0]; }
    ContentRule& lock_down() { return rules[1]; }
};

// Fills in the rule it was started for; on failure the filter stays null, which change_rule() and
// content_rules_hold() both check.
void on_rule_saved(GObject* store, GAsyncResult* result, gpointer data) {
    auto& rule = *static_cast<ContentRule*>(data);
    GErrorPtr error;
    rule.filter =
        GObjectRef<WebKitUserContentFilter>::adopt(webkit_user_content_filter_store_save_finish(
            WEBKIT_USER_CONTENT_FILTER_STORE(store), result, out_ptr(error)));
    // Without it the views hold their local pages as if the guard were not there.
    if (!rule.filter) g_warning("the %s rule was not compiled: %s", rule.name, error->message);
}

ContentRules& content_rules();

void on_any_rule_saved(GObject* store, GAsyncResult* result, gpointer data) {
    on_rule_saved(store, result, data);
    ContentRules& rules = content_rules();
    // A rule that failed counts as well, or the queued callers would wait for good. With two
    // rules, the first save leaves 1 and returns, the second reaches 0 and goes on.
    if (--rules.waiting > 0) return;
    // The compiled rules stay mapped in memory for the views to come; their folder goes now,
    // as the store that made them is never used again.
    rules.store.reset();
    rules_folder.reset();
    // The count is already 0, so a queued change_rule() acts at once instead of queueing itself
    // again.
    for (auto& ready : std::exchange(rules.ready, {})) guarded(ready);
}

// The first call starts both saves and returns before either ends. Their callbacks come from the
// main loop, when the static is already set, so they can call this function again.
ContentRules& content_rules() {
    static ContentRules* rules = [] {
        auto* made = new ContentRules;
        rules_folder = std::make_unique<TempFolder>("quillmere-rules-XXXXXX");
        made->store = GObjectRef<WebKitUserContentFilterStore>::adopt(
            webkit_user_content_filter_store_new(rules_folder->path().c_str()));
        for (ContentRule& rule : made->rules) {
            GBytes* source =
                g_bytes_new_static(rule.source, std::char_traits<char>::length(rule.source));
            // The rule's address goes along as callback data and is also held by queued changes;
            // it stays valid because the object is never freed or moved.
            webkit_user_content_filter_store_save(made->store.get(), rule.name, source, nullptr,
                                                  on_any_rule_saved, &rule);
            g_bytes_unref(source);
        }
        return made;
    }();
    return *rules;
}

// A view made while the rules are compiled gets them once they are, in the order asked.
void change_rule(WebKitUserContentManager* manager, ContentRule& rule, bool add) {
    if (content_rules().waiting > 0) {
        // The closure holds its own reference to the manager, which may otherwise go before the
        // rules are made. Order matters: a lock_down() followed by lift_lock_down() is replayed as
        // add, then remove, and leaves the filter off.
        content_rules().ready.push_back(
            [manager = GObjectRef<WebKitUserContentManager>::share(manager), &rule, add] {
                change_rule(manager.get(), rule, add);
            });
        return;
    }
    // A rule that did not compile is passed over silently; callers learn of it from
    // content_rules_hold().
    if (!rule.filter) return;
    if (add)
        webkit_user_content_manager_add_filter(manager, rule.filter.get());
    else
        webkit_user_content_manager_remove_filter(manager, rule.filter.get());
}

void add_rule(WebKitUserContentManager* manager, ContentRule& rule) {
    change_rule(manager, rule, true);
}

void remove_rule(WebKitUserContentManager* manager, ContentRule& rule) {
    change_rule(manager, rule, false);
}

}  // namespace

// True says only that compiling has ended, not that it succeeded. Asking also starts it, if
// nothing has yet.
bool content_rules_ready() { return content_rules().waiting == 0; }

// Nothing retries a failed rule, so once compiling has ended this answer stays the same for the
// run.
bool content_rules_hold() {
    ContentRules& rules = content_rules();
    return rules.waiting == 0 && rules.sockets().filter && rules.lock_down().filter;
}

// Uses the same queue as the filter changes, so those asked for earlier are in place when `ready`
// runs.
void when_content_rules_ready(std::function<void()> ready) {
    if (content_rules_ready()) {
        ready();
        return;
    }
    content_rules().ready.push_back(std::move(ready));
}

void keep_sockets_local(WebKitUserContentManager* manager) {
    add_rule(manager, content_rules().sockets());
}

// Lifts the socket rule alone: the lock-down rule names websockets too, and still blocks them
// while it is on the manager.
void let_sockets_out(WebKitUserContentManager* manager) {
    remove_rule(manager, content_rules().sockets());
}

void lock_down(WebKitUserContentManager* manager) {
    add_rule(manager, content_rules().lock_down());
}

void lift_lock_down(WebKitUserContentManager* manager) {
    remove_rule(manager, content_rules().lock_down());
}

// Reads the folder without calling content_rules(), so asking does not start the compilation.
std::string socket_rule_folder() { return rules_folder ? rules_folder->path() : std::string(); }

WebKitWebContext* browser_context() {
    static GObjectRef<WebKitWebContext> context = [] {
        // Called for its effect: compiling is under way before there is a context to make views
        // from.
        content_rules();
        return make_context();
    }();
    return context.get();
}

// Never deleted, so the scheme handlers' reference to it holds through the end of the process.
AddressGrants& address_grants() {
    static auto* grants = new AddressGrants;
    return *grants;
}

const std::string& guard_secret() {
    static const std::string secret = random_token();
    return secret;
}

// One object for all callers, who borrow the pointer; the static keeps the reference.
WebKitWebsitePolicies* browser_website_policies() {
    static auto policies = GObjectRef<WebKitWebsitePolicies>::adopt(WEBKIT_WEBSITE_POLICIES(
        g_object_new(WEBKIT_TYPE_WEBSITE_POLICIES, "autoplay", WEBKIT_AUTOPLAY_DENY, nullptr)));
    return policies.get();
}

// Searches anew on each call; the context uses what was found when it was made.
std::string page_guard_folder() {
    return find_page_guard_folder(running_program_places(QM_INSTALLED_PAGE_GUARD_DIR,
                                                         QM_BUILD_PAGE_GUARD_DIR),
                                  kPageGuardModule);
}

}  // namespace qm
