#pragma once
// Local files whose paths are not UTF-8, which the engine cannot open by a file URI: the engine
// is given them under the program's own scheme (BrowserAddress.h), and this serves them.

#include <webkit2/webkit2.h>

#include <string>

namespace qm {

// Serves kLocalFileScheme addresses in the context's views. Other pages than ours may not link
// to them.
void register_local_file_scheme(WebKitWebContext* context);

// The file at `path` was asked for by the person: the scheme serves it from now on. It serves
// no other, so a page shown under the scheme cannot read the rest of the person's files.
void allow_local_file(const std::string& path);

}  // namespace qm
