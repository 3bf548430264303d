#pragma once
// "すべて表示": the whole of a text file the program shows the head of, in the encoding of its
// grant, streamed to the engine at the pace it lays text out.

typedef struct _WebKitWebContext WebKitWebContext;

namespace qm {

class AddressGrants;

void register_whole_text_scheme(WebKitWebContext* context, AddressGrants& grants);

}  // namespace qm
