#pragma once
// The made pages that stand in for an office document's pages: while LibreOffice converts it,
// and when it cannot (not installed, the time ran out, nothing came of it).

#include "previews/documents/DocumentConversion.h"

#include <string>

namespace qm {

inline constexpr const char* kConvertingTitle = "変換中";

// Names the file whose pages are on their way.
std::string converting_page(const std::string& path);
// Says why the file's pages are not shown, and for a missing LibreOffice what to install.
std::string document_problem_page(const std::string& path, ConversionOutcome outcome);

}  // namespace qm
