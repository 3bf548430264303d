/*
 * Splits a path by scanning it once for its last separator and last dot; each public function then
 * cuts the text at one of those marks. The scan runs forward because whether a byte opens a
 * double-byte character depends on the bytes before it. Results are copies, so they outlive the
 * path passed in.
 */
#include "folders/PathRules.h"

#include <cstddef>

namespace qm {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Where the last separator (and, when asked, the last dot) lies, reading whole characters so
// that the second byte of a double-byte character never counts.
struct LastMarks {
    std::size_t separator = kNone;
    bool separatorFollowsSeparator = false;
    std::size_t separatorOrDot = kNone;
};

LastMarks find_last_marks(std::string_view path, const PathSyntax& syntax) {
    LastMarks marks;
    bool previousWasSeparator = false;
    for (std::size_t i = 0; i < path.size();) {
        unsigned char byte = static_cast<unsigned char>(path[i]);
        // A lead byte that ends the path counts as one byte, so `i` never steps past the end.
        std::size_t width =
            (syntax.isLeadByte && syntax.isLeadByte(byte) && i + 1 < path.size()) ? 2 : 1;
        bool isSeparator = width == 1 && syntax.separators.find(path[i]) != kNone;
        if (isSeparator) {
            marks.separator = i;
            marks.separatorFollowsSeparator = previousWasSeparator;
        }
        // A later separator replaces an earlier dot: for "a.b/c" this ends at 3, the slash, so
        // extension() returns nothing.
        if (isSeparator || (width == 1 && path[i] == '.')) marks.separatorOrDot = i;
        previousWasSeparator = isSeparator;
        i += width;
    }
    return marks;
}

}  // namespace

std::string folder_part(std::string_view path, const PathSyntax& syntax) {
    LastMarks marks = find_last_marks(path, syntax);
    if (marks.separator == kNone) return {};
    bool isFolderSeparator =
        !syntax.separators.empty() && path[marks.separator] == syntax.separators.front();
    // "a/b" gives "a", while "a//b" falls through and gives "a//".
    if (isFolderSeparator && marks.separator > 0 && !marks.separatorFollowsSeparator)
        return std::string(path.substr(0, marks.separator));
    return std::string(path.substr(0, marks.separator + 1));
}

std::string file_name_part(std::string_view path, const PathSyntax& syntax) {
    LastMarks marks = find_last_marks(path, syntax);
    if (marks.separator == kNone) return std::string(path);
    return std::string(path.substr(marks.separator + 1));
}

std::string extension(std::string_view path, const PathSyntax& syntax) {
    LastMarks marks = find_last_marks(path, syntax);
    // A leading dot counts too: ".profile" is returned whole, and "name." gives ".".
    if (marks.separatorOrDot == kNone || path[marks.separatorOrDot] != '.') return {};
    return std::string(path.substr(marks.separatorOrDot));
}

}  // namespace qm
