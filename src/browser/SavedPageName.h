#pragma once
// What "save as" offers for the document shown: the name, the folder and the forms.

#include <string>

namespace qm {

// `title` (UTF-8) made fit for a file name, followed by `extension` (".mht"): separators and
// control characters become "_", outer blanks and leading dots go, the length stays well
// below the file system's limit, and an empty title gives "無題".
std::string saved_page_name(const std::string& title, const std::string& extension);

// The document as the save sees it.
struct ShownDocument {
    std::string location;    // a local file by its path, else the address
    std::string mime_type;   // of the main resource
    std::string title;       // UTF-8; the engine's, for an image too
    bool made_page = false;  // a made page standing for a file
};

struct SaveOffer {
    // An HTML page is saved as a web archive or as its HTML; anything else as a copy of its bytes.
    bool page_forms = false;
    std::string name;    // UTF-8
    std::string folder;  // where the dialog starts
};

// A page takes its title for a name; a file keeps its own name, which the engine's title for an
// image ("logo.png 160×160 pixels") must not replace. The dialog starts in a local file's folder,
// for the web in `downloads`.
SaveOffer save_offer(const ShownDocument& shown, const std::string& downloads);

}  // namespace qm
