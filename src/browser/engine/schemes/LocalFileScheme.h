#pragma once
// Local files whose paths are not UTF-8, which the engine cannot open by a file URI: the engine
// is given them under the program's own scheme (BrowserAddress.h), each address granted to the
// view that shows it, and this serves them.

typedef struct _WebKitWebContext WebKitWebContext;

namespace qm {

class AddressGrants;

void register_local_file_scheme(WebKitWebContext* context, AddressGrants& grants);

}  // namespace qm
