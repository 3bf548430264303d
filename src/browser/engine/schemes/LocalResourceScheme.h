#pragma once
// The files a local page loads from its own folder: the page guard asks for each under this
// scheme with the page's document token (PageRequestRule.h), and this serves it when the token is
// that of the document the asking view shows and the file, its links resolved, lies in that
// document's folder.

#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

namespace qm {

void register_local_resource_scheme(WebKitWebContext* context, const std::string& secret);

}  // namespace qm
