#pragma once
// Splitting a path into its folder part, file-name part and extension. The rules are written
// once for a set of separators and a double-byte test, so that the same code splits our POSIX
// paths and the Shift-JIS paths of Windows settings files.

#include <string>
#include <string_view>

namespace qm {

struct PathSyntax {
    // The first one divides folders ('/' or '\\'); any others (a drive's ':') end a prefix.
    std::string_view separators;
    // Whether a byte opens a double-byte character, whose second byte is never a separator.
    // Null where no character has a second byte that could be mistaken for one (UTF-8).
    bool (*isLeadByte)(unsigned char byte) = nullptr;
};

// "/" and UTF-8: the paths of this program.
inline constexpr PathSyntax PosixPathSyntax{"/", nullptr};

// The text before the last separator, or up to and including it where that separator is the
// first character, follows another separator or is not the folder separator ("/" stays "/",
// "C:\" stays "C:\"). Empty when there is no separator.
std::string folder_part(std::string_view path, const PathSyntax& syntax = PosixPathSyntax);

// The text after the last separator; all of it when there is none.
std::string file_name_part(std::string_view path, const PathSyntax& syntax = PosixPathSyntax);

// From the last dot to the end, dot included, when no separator follows that dot; else empty.
std::string extension(std::string_view path, const PathSyntax& syntax = PosixPathSyntax);

}  // namespace qm
