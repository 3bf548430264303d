// Any path, read as this program's paths and as a Windows settings file's Shift-JIS paths: its
// folder part and file-name part put back together give the path, the split falls on a
// separator and never inside a double-byte character, and the extension ends the file name.
#include "folders/PathRules.h"
#include "folders/ShortcutFile.h"

#include "FuzzSupport.h"

#include <glib.h>

#include <string>
#include <string_view>

namespace {

// Bytes 0xA1 to 0xDF fall between the two ranges because Shift-JIS uses them for single-byte
// half-width katakana.
bool is_shift_jis_lead_byte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The second byte of a Shift-JIS pair can be 0x5C, the backslash, so separators can't be found
// here by bytes alone.
constexpr qm::PathSyntax kShiftJis{"\\:", is_shift_jis_lead_byte};

// Where each character starts, as the syntax reads the bytes.
std::vector<bool> character_starts(std::string_view path, const qm::PathSyntax& syntax) {
    // One entry more than the path has bytes, so that a split at the very end, left by an empty
    // file name, can be looked up too.
    std::vector<bool> starts(path.size() + 1, false);
    for (std::size_t i = 0; i < path.size();) {
        starts[i] = true;
        // A lead byte with nothing after it counts as one character, which keeps the index within
        // the path. The bytes 95 5C 41 give starts at 0, 2 and 3.
        const bool lead = syntax.isLeadByte &&
                          syntax.isLeadByte(static_cast<unsigned char>(path[i])) &&
                          i + 1 < path.size();
        i += lead ? 2 : 1;
    }
    starts[path.size()] = true;
    return starts;
}

void check(std::string_view path, const qm::PathSyntax& syntax) {
    using qmfuzz::require;
    const std::string folder = qm::folder_part(path, syntax);
    const std::string name = qm::file_name_part(path, syntax);
    const std::string extension = qm::extension(path, syntax);
    const std::vector<bool> starts = character_starts(path, syntax);
    require(path.ends_with(name), "a file name that does not end the path", path);
    // Can't wrap below zero, as the name was just shown to end the path.
    const std::size_t split = path.size() - name.size();
    require(starts[split], "a split inside a character", path);
    auto is_separator = [&](std::size_t i) {
        return starts[i] && syntax.separators.find(path[i]) != std::string_view::npos;
    };
    if (split == 0) {
        require(folder.empty(), "a folder part without a separator", path);
    } else {
        require(is_separator(split - 1), "a file name that does not follow a separator", path);
        // The folder may keep or drop its last separator, but for "/a" dropping it would leave
        // nothing, which the next check refuses.
        require(folder == path.substr(0, split) || folder == path.substr(0, split - 1),
                "a folder part that is not what comes before the name", path);
        require(!folder.empty(), "an empty folder part before a separator", path);
    }
    for (std::size_t i = split; i < path.size(); ++i)
        require(!is_separator(i), "a separator inside the file name", path);
    if (!extension.empty()) {
        require(extension.front() == '.' && name.ends_with(extension) &&
                    starts[path.size() - extension.size()],
                "an extension that is not the end of the name from a dot", path);
        // The search goes by bytes, and under a lead-byte rule a dot may be the second half of a
        // pair, as in 81 2E.
        require(extension.find('.', 1) == std::string::npos || syntax.isLeadByte,
                "an extension holding another dot", path);
    } else {
        // A lone last dot counts as well: "a." must give the extension ".", not an empty one.
        for (std::size_t i = split; i < path.size(); ++i)
            require(!(starts[i] && path[i] == '.'), "a dotted name without an extension", path);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    check(path, qm::PosixPathSyntax);
    check(path, kShiftJis);
    const std::string text(path);
    // The size is compared too because the C string comparison stops at a zero byte and would
    // accept ".url" followed by one and more text.
    qmfuzz::require(qm::is_shortcut_file(text) ==
                        (qm::extension(text).size() == 4 &&
                         g_ascii_strcasecmp(qm::extension(text).c_str(), ".url") == 0),
                    "a shortcut told apart other than by its extension", path);
    return 0;
}
