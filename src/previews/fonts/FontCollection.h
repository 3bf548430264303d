#pragma once
// One face of a font collection (.ttc) as a font file of its own. The engine draws only the first
// face of a collection it is given, so the font page is served each face alone.

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The face of `index` in the collection `file`, its tables copied out behind a table directory of
// their own; nothing when `file` is not a collection, has no such face, or names tables outside
// itself.
std::optional<std::string> collection_face(std::string_view file, unsigned index);

}  // namespace qm
