#pragma once
// The page the browser pane shows in place of a file or web resource whose type the engine
// cannot show, so that previewing it never saves it, never asks which program should open it,
// and never leaves the previous file on view as if it were this one.

#include "previews/documents/ArchiveListing.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

struct UnshownResource {
    bool local = true;
    // A local file's path (its own bytes, not necessarily UTF-8), or the web address.
    std::string location;
    // For a web resource, the name its server suggests for saving it; may be empty.
    std::string suggested_name;
    std::string mime_type;
    std::string type_description;  // UTF-8
    std::optional<std::uint64_t> size;
    // For an archive, its entries, listed under the table.
    std::optional<ArchiveListing> archive;
    // Whether a program is registered for the type, so that a double-click in the file list
    // would open the file.
    bool has_program = false;
};

// A short Japanese page naming the resource, its type and its size. Every text taken from the
// resource is escaped, and a file name that is not UTF-8 reads as it does in the file list.
std::string unshown_file_page(const UnshownResource& resource);

// The type's description for a MIME type, as the desktop words it ("Zip archive").
std::string content_type_description(const std::string& mime_type);

// "1,000 バイト", "1.50 MB (1,572,864 バイト)": three significant figures, cut rather than
// rounded, in units of 1,024.
std::string shown_file_size(std::uint64_t bytes);

}  // namespace qm
