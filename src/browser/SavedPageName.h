#pragma once
// The file name offered when a page is saved, made from the page's title.

#include <string>

namespace qm {

// `title` (UTF-8) made fit for a file name, followed by `extension` (".mht"): separators and
// control characters become "_", outer blanks and leading dots go, the length stays well
// below the file system's limit, and an empty title gives "無題".
std::string saved_page_name(const std::string& title, const std::string& extension);

}  // namespace qm
