#include "previews/render/PictureFacts.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace qm {
namespace {

// Whether a reader is installed for the type: a file of it that cannot be read is then damaged,
// where one of a type without a reader (WebP without its loader) may still be drawn by the engine.
bool has_reader_for(const std::string& mime_type) {
    GSList* formats = gdk_pixbuf_get_formats();
    bool found = false;
    for (GSList* at = formats; at && !found; at = at->next) {
        gchar** types = gdk_pixbuf_format_get_mime_types(static_cast<GdkPixbufFormat*>(at->data));
        for (gchar** type = types; type && *type && !found; ++type) found = mime_type == *type;
        g_strfreev(types);
    }
    g_slist_free(formats);
    return found;
}

}  // namespace

PictureFacts read_picture_facts(const std::string& path, const std::string& mime_type) {
    int width = 0, height = 0;
    PictureFacts facts;
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &width, &height);
    facts.recognized = format != nullptr || has_reader_for(mime_type);
    if (format && width > 0 && height > 0) {
        facts.width = width;
        facts.height = height;
    }
    return facts;
}

}  // namespace qm
