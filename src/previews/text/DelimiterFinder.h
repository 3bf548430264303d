#pragma once
// Which character separates the fields of a delimited text file, found from its first lines as
// spreadsheet programs do: a CSV written where the decimal mark is a comma uses semicolons.

#include <string_view>

namespace qm {

// The separator of `text` among comma, semicolon, tab and vertical bar: the one that splits the
// first records (quoted fields read as one) into the same number of fields, two or more, most
// often. `preferred` (the one the file's name or type says) wins a tie, and stands when none
// splits the records.
char find_delimiter(std::string_view text, char preferred);

}  // namespace qm
