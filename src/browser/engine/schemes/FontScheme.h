#pragma once
// The faces of a font file shown on its specimen page: each served under the page's grant to the
// view that shows that page, a collection's faces one by one, and to no other document.

typedef struct _WebKitWebContext WebKitWebContext;

namespace qm {

class AddressGrants;

void register_font_scheme(WebKitWebContext* context, AddressGrants& grants);

}  // namespace qm
