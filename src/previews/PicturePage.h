#pragma once
// The page a picture is shown on: a bar with its pixel size, type and file size above the picture,
// fitted to the pane or at 100 % (a click on the picture, or Space, switches, with no script), on
// a checkerboard where it is transparent. A picture too large to decode safely is described and
// not shown.

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

// What the picture's header says, read without decoding it (PictureFacts in previews/render).
struct PictureFacts {
    bool recognized = false;  // a format the reader knows; its size then tells whether it is whole
    std::optional<int> width, height;
};

// Past this many pixels a picture is not handed to the engine, which would decode it whole, four
// bytes a pixel: 64 million pixels take 256 MB and hold a 50-megapixel photograph.
constexpr std::uint64_t kPictureDecodePixels = 64'000'000;

struct PictureInput {
    std::string path;     // the file's own path, shown as its name
    std::string address;  // where the engine reads it from: the page's own address
    std::string mime_type;
    std::uint64_t size = 0;
    PictureFacts facts;
};

std::string picture_page(const PictureInput& picture);

}  // namespace qm
