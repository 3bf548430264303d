#include "resources/Pictures.h"

#include <gdkmm/pixbufloader.h>

#include <array>
#include <string_view>

namespace qm {
namespace {

constexpr std::string_view kHand = R"svg(
  <path d="M1.5 5.5h7.5v-1.5c0-1 1-1.5 2-1.5h2c1 0 1.5.7 1.5 1.5v7c0 1-.7 2-2 2h-4c-1 0-1.5-.6-1.5-1.3
           v-2.7h-5.5c-.8 0-1-.4-1-1s.2-1 1-1z" fill="#f7d3a6" stroke="#7a4a1c" stroke-width="1"/>
  <path d="M9.5 8.5h3M9.5 10.5h3" stroke="#7a4a1c" stroke-width="1"/>)svg";

constexpr std::array<std::string_view, 8> kTools{
    // back: a hand pointing left
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">@HAND@</svg>)svg",
    // forward: a hand pointing right
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
       <g transform="translate(16 0) scale(-1 1)">@HAND@</g></svg>)svg",
    // stop: a red cross
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
       <path d="M3 3l10 10M13 3l-10 10" stroke="#8c0000" stroke-width="4" stroke-linecap="round"/>
       <path d="M3 3l10 10M13 3l-10 10" stroke="#e02020" stroke-width="2.2" stroke-linecap="round"/></svg>)svg",
    // refresh: a page with a circular arrow
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
       <path d="M2.5 .5h7l3 3v12h-10z" fill="#fff" stroke="#6a6a6a"/>
       <path d="M9.5 .5v3h3" fill="#ddd" stroke="#6a6a6a"/>
       <path d="M12.6 10.2a4.3 4.3 0 1 1-1.6-4.4" fill="none" stroke="#1f8a2a" stroke-width="1.8"/>
       <path d="M9.2 3.6l4 1.2-2.3 3.3z" fill="#1f8a2a"/></svg>)svg",
    // home: a house
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
       <path d="M3.5 7.5v7h9v-7" fill="#f2e2b8" stroke="#6b5a2e"/>
       <path d="M1 8.2l7-6.2 7 6.2" fill="none" stroke="#b3261e" stroke-width="2" stroke-linejoin="round"/>
       <rect x="6.5" y="10" width="3" height="4.5" fill="#8a5a2b"/>
       <rect x="11" y="2.5" width="1.8" height="3" fill="#b3261e"/></svg>)svg",
    // an open folder
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
       <path d="M.5 3.5h5l1 1.5h6v2" fill="#e8c45a" stroke="#8a6a12"/>
       <path d="M.5 3.5v10h12l3-7h-12l-3 7" fill="#f6d87a" stroke="#8a6a12" stroke-linejoin="round"/></svg>)svg",
    // go: a globe with a magnifying glass
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
       <circle cx="6.5" cy="6.5" r="5.8" fill="#4a90d9" stroke="#1d4f8a"/>
       <path d="M.8 6.5h11.4M6.5.8c-3 3.5-3 7.9 0 11.4M6.5.8c3 3.5 3 7.9 0 11.4" fill="none" stroke="#cfe6ff" stroke-width=".8"/>
       <path d="M3 4.5c1.5.5 2 2 1 3s.2 2.2 1.3 2.5" fill="none" stroke="#3fa34d" stroke-width="1.6"/>
       <circle cx="11" cy="11" r="2.6" fill="#e8f4ff" fill-opacity=".6" stroke="#333" stroke-width="1.2"/>
       <path d="M12.8 12.8l2.6 2.6" stroke="#333" stroke-width="2" stroke-linecap="round"/></svg>)svg",
    // print: a printer
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
       <path d="M4.5 1.5h6l1.5 1.5v4h-7.5z" fill="#fff" stroke="#555"/>
       <rect x=".5" y="6.5" width="15" height="6" rx="1" fill="#b9b9b9" stroke="#444"/>
       <rect x="3.5" y="10.5" width="9" height="5" fill="#fff" stroke="#555"/>
       <path d="M5 12.5h6M5 14h4" stroke="#888"/>
       <circle cx="13" cy="8.5" r=".8" fill="#2ab52a"/></svg>)svg",
};

constexpr std::string_view kLogo =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80">
  <defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#8cc4f2"/><stop offset="1" stop-color="#2f6fb3"/></linearGradient></defs>
  <path d="M8 26h30l6 7h52v37h-88z" fill="#e8c45a" stroke="#8a6a12" stroke-width="2"/>
  <path d="M8 70l10-30h94l-16 30z" fill="#f6d87a" stroke="#8a6a12" stroke-width="2" stroke-linejoin="round"/>
  <circle cx="70" cy="38" r="24" fill="url(#sky)" stroke="#1d4f8a" stroke-width="2"/>
  <path d="M46 38h48M70 14c-12 14-12 34 0 48M70 14c12 14 12 34 0 48M50 26h40M50 50h40" fill="none"
        stroke="#dcefff" stroke-width="1.4"/>
  <path d="M112 4c-20 6-36 22-46 50l4 1c6-10 14-18 24-22-6 0-10 1-14 3 8-8 18-14 26-18-6 0-11 1-15 3 8-7 15-11 21-17z"
        fill="#fbfbf7" stroke="#555" stroke-width="1.5" stroke-linejoin="round"/>
  <path d="M66 54l-3 10" stroke="#333" stroke-width="2" stroke-linecap="round"/>
</svg>)svg";

Glib::RefPtr<Gdk::Pixbuf> render(std::string_view svg, int width = -1, int height = -1) {
    auto loader = Gdk::PixbufLoader::create("svg");
    if (width > 0) loader->set_size(width, height);
    loader->write(reinterpret_cast<const guint8*>(svg.data()), svg.size());
    loader->close();
    return loader->get_pixbuf();
}

std::string with_hand(std::string_view svg) {
    std::string text(svg);
    if (auto at = text.find("@HAND@"); at != std::string::npos) text.replace(at, 6, kHand);
    return text;
}

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> tool_picture_pixbuf(int index) {
    static std::array<Glib::RefPtr<Gdk::Pixbuf>, 8> cache;
    auto& picture = cache.at(static_cast<std::size_t>(index));
    if (!picture) picture = render(with_hand(kTools[static_cast<std::size_t>(index)]));
    return picture;
}

Glib::RefPtr<Gdk::Pixbuf> logo_pixbuf() {
    static Glib::RefPtr<Gdk::Pixbuf> logo = render(kLogo);
    return logo;
}

Glib::RefPtr<Gdk::Pixbuf> app_icon_pixbuf(int size) { return render(kLogo, size, size * 2 / 3); }

}  // namespace qm
