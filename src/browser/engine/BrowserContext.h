#pragma once
// The engine's one context, shared by the browser pane and every window it opens: pages run in
// WebKit's sandbox with the page guard loaded, keep nothing on disk between pages, and a web
// process that outgrows its memory limit is ended.

#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebsitePolicies WebKitWebsitePolicies;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace qm {

// Made on first use, before any web process starts, and kept for the life of the program.
WebKitWebContext* browser_context();

// Media wait for the person's play: nothing starts by itself when a file is chosen.
WebKitWebsitePolicies* browser_website_policies();

// Keeps the WebSockets of pages that are not web pages off the network, as the page guard does
// for their other requests (the engine does not show it sockets); let_sockets_out() lifts it
// for a page the person allows the network.
void keep_sockets_local(WebKitUserContentManager* manager);
void let_sockets_out(WebKitUserContentManager* manager);
// The folder in which that rule is being compiled; empty before and once it is made (the folder
// is then removed).
std::string socket_rule_folder();

// The folder holding the page guard: the build tree's while the program runs from it, else the
// installed one.
std::string page_guard_folder();

// What a web process may use before it is ended, in megabytes: a page above it is stopped.
inline constexpr unsigned kWebProcessMemoryLimitMb = 2048;

}  // namespace qm
