/*
 * Scales the designed 12-pixel font to the person's text size and applies it through style sheets
 * on the default screen. One provider carries the font for all windows and is reloaded when the
 * font or DPI setting changes; another holds fixed rules that reach only windows marked with the
 * style class. Both are installed once, and GTK must have a default screen by then.
 */
#include "widgets/DesignedLook.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>
#include <pangomm/fontdescription.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qm {
namespace {

constexpr const char* kStyleClass = "qm-designed";
constexpr double kDesignedFontPixels = 12;
// 10 points × 96 / 72 is about 13.33 pixels, the size that counts as scale 1.
constexpr double kDefaultFontPixels = 10.0 * 96 / 72;  // GTK's "Sans 10" at 96 dpi

constexpr const char* kCss = R"css(
.qm-designed treeview {
  -GtkTreeView-expander-size: 4;
  -GtkTreeView-vertical-separator: 1;
}
.qm-designed button {
  min-height: 0;
  min-width: 0;
  padding: 1px 4px;
}
)css";

std::string font_css(double scale) {
    char size[32];
    std::snprintf(size, sizeof size, "%.2f", kDesignedFontPixels * scale);
    return std::string(
               "window, dialog, menu, menubar, tooltip, statusbar, entry, button, label, "
               "treeview, .qm-designed, .qm-designed * {\n"
               "  font-family: \"ＭＳ Ｐゴシック\", \"MS PGothic\", \"IPAPGothic\", "
               "\"Noto Sans CJK JP\", sans-serif;\n  font-size: ") +
           size + "px;\n}\n";
}

// Later calls return early, so that opening more windows does not stack further copies of the
// provider on the screen.
void install_once() {
    static bool installed = false;
    if (installed) return;
    auto css = Gtk::CssProvider::create();
    css->load_from_data(kCss);
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    installed = true;
}

}  // namespace

double text_scale() {
    Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
    if (!settings) return 1;
    Pango::FontDescription font(settings->property_gtk_font_name().get_value());
    // The setting counts in 1024ths of a dot per inch: 98304 means 96. Zero or a negative value
    // means unset and falls back to 96.
    const int dpi1024 = settings->property_gtk_xft_dpi().get_value();
    const double dpi = dpi1024 > 0 ? dpi1024 / 1024.0 : 96;
    double pixels = static_cast<double>(font.get_size()) / PANGO_SCALE;
    // A size in points needs the DPI to become pixels; an absolute size is in pixels already.
    // "Sans 15" at 96 dpi gives 20 pixels, hence a scale of 1.5.
    if (!font.get_size_is_absolute()) pixels *= dpi / 72;
    if (pixels <= 0) return 1;
    return std::clamp(pixels / kDefaultFontPixels, 0.5, 4.0);
}

// Rounds to the nearest pixel: 21 at scale 1.25 is 26.25 and gives 26.
int designed_size(int pixels) { return static_cast<int>(std::lround(pixels * text_scale())); }

void use_designed_font() {
    static Glib::RefPtr<Gtk::CssProvider> css;
    if (css) return;
    css = Gtk::CssProvider::create();
    // Reloads the same provider in place, so windows already open follow the change; being static,
    // it needs no capture and outlives the signal connections.
    auto update = [] { css->load_from_data(font_css(text_scale())); };
    update();
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
    settings->property_gtk_font_name().signal_changed().connect(update);
    settings->property_gtk_xft_dpi().signal_changed().connect(update);
}

void use_designed_look(Gtk::Window& window) {
    use_designed_font();
    install_once();
    window.get_style_context()->add_class(kStyleClass);
}

}  // namespace qm
