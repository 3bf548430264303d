#pragma once
// The engine's one context, shared by the browser pane and every window it opens: pages run in
// WebKit's sandbox with the page guard loaded, keep nothing on disk between pages, and a web
// process that outgrows its memory limit is ended. The program's own schemes are registered
// here, once, and so are the content rules that hold where the guard sees nothing.

#include <functional>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebsitePolicies WebKitWebsitePolicies;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace qm {

class AddressGrants;

// Made on first use, before any web process starts, and kept for the life of the program.
WebKitWebContext* browser_context();

// The grants behind the program's own addresses in every view of the context.
AddressGrants& address_grants();

// The secret the page guard keys each document's token with (PageRequestRule.h): new with each
// run of the program.
const std::string& guard_secret();

// Media wait for the person's play: nothing starts by itself when a file is chosen.
WebKitWebsitePolicies* browser_website_policies();

// The content rules are compiled once, asynchronously, as the context is made; nothing may load
// before they hold. Runs `ready` at once when they are made, else once they are.
bool content_rules_ready();
// Made, and every one of them compiled.
bool content_rules_hold();
void when_content_rules_ready(std::function<void()> ready);

// Keeps the WebSockets of pages that are not web pages off the network, as the page guard does
// for their other requests (the engine does not show it sockets); let_sockets_out() lifts it
// for a page the person allows the network.
void keep_sockets_local(WebKitUserContentManager* manager);
void let_sockets_out(WebKitUserContentManager* manager);
// While the page guard is not there, a page that is not a web page loads nothing but its own
// data: lock_down() until the guard says it holds, then lift_lock_down().
void lock_down(WebKitUserContentManager* manager);
void lift_lock_down(WebKitUserContentManager* manager);
// The folder in which the rules are being compiled; empty before and once they are made (the
// folder is then removed).
std::string socket_rule_folder();

// The folder holding the page guard, as find_page_guard_folder() (PageGuardFolder.h) finds it
// for the running program; empty when there is none.
std::string page_guard_folder();

// What a web process may use before it is ended, in megabytes: a page above it is stopped.
inline constexpr unsigned kWebProcessMemoryLimitMb = 2048;

}  // namespace qm
