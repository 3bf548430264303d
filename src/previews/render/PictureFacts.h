#pragma once
// A picture's pixel size from its header, read by gdk-pixbuf without decoding the picture, so a
// header that claims 50,000 × 50,000 pixels costs no more than a small one. Reads the disk: call
// it off the main thread.

#include "previews/PicturePage.h"

#include <string>

namespace qm {

// The facts of the picture at `path`, which the engine gave as `mime_type`.
PictureFacts read_picture_facts(const std::string& path, const std::string& mime_type);

}  // namespace qm
