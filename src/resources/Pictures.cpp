#include "resources/Pictures.h"

#include <gdkmm/pixbufloader.h>
#include <gio/gio.h>

#include <array>
#include <string>

// From the resource bundle generated at build time.
extern "C" GResource* qm_pictures_get_resource(void);

namespace qm {
namespace {

// By ToolPicture.
constexpr std::array<const char*, 8> kTools{"back", "forward",     "stop", "refresh",
                                            "home", "open-folder", "go",   "print"};

// A picture from the bundle, decoded from PNG. The bundle is asked for by name first, so the
// linker keeps it (and its registration) in the program.
Glib::RefPtr<Gdk::Pixbuf> load(const std::string& name) {
    GBytes* bytes = g_resource_lookup_data(qm_pictures_get_resource(),
                                           ("/org/quillmere/pictures/" + name + ".png").c_str(),
                                           G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) return {};
    auto loader = Gdk::PixbufLoader::create("png");
    gsize size = 0;
    auto* data = static_cast<const guint8*>(g_bytes_get_data(bytes, &size));
    loader->write(data, size);
    loader->close();
    g_bytes_unref(bytes);
    return loader->get_pixbuf();
}

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> tool_picture_pixbuf(ToolPicture picture) {
    static std::array<Glib::RefPtr<Gdk::Pixbuf>, kTools.size()> cache;
    const auto index = static_cast<std::size_t>(picture);
    auto& pixbuf = cache.at(index);
    if (!pixbuf) pixbuf = load(kTools.at(index));
    return pixbuf;
}

Glib::RefPtr<Gdk::Pixbuf> logo_pixbuf() {
    static Glib::RefPtr<Gdk::Pixbuf> logo = load("logo");
    return logo;
}

Glib::RefPtr<Gdk::Pixbuf> app_icon_pixbuf(int size) {
    if (size == 48) return load("logo-48");
    return logo_pixbuf()->scale_simple(size, size * 2 / 3, Gdk::INTERP_HYPER);
}

}  // namespace qm
