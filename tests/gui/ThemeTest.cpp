// The window under the person's theme and text size: colours read from the theme, light or
// dark, and the designed sizes grown with the font size and DPI setting.
#include "MainWindowFixture.h"

#include <gtkmm.h>

#include <algorithm>
#include <cmath>

using namespace qmtest;

namespace {

double luminance(const Gdk::RGBA& c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.get_red()) + 0.7152 * channel(c.get_green()) +
           0.0722 * channel(c.get_blue());
}

// The colour drawn behind `widget`: its own background, else the nearest ancestor's.
Gdk::RGBA background_behind(Gtk::Widget& widget) {
    for (Gtk::Widget* w = &widget; w; w = w->get_parent()) {
        GdkRGBA* colour = nullptr;
        auto style = w->get_style_context();
        gtk_style_context_get(style->gobj(), static_cast<GtkStateFlags>(style->get_state()),
                              "background-color", &colour, nullptr);
        Gdk::RGBA rgba(colour, true);
        if (rgba.get_alpha() > 0.5) return rgba;
    }
    return Gdk::RGBA("#ffffff");
}

// WCAG's contrast of a label's text with what lies behind it.
double contrast(Gtk::Widget& label) {
    auto style = label.get_style_context();
    const double fg = luminance(style->get_color(style->get_state()));
    const double bg = luminance(background_behind(label));
    return (std::max(fg, bg) + 0.05) / (std::min(fg, bg) + 0.05);
}

double font_pixels(Gtk::Widget& widget) {
    auto style = widget.get_style_context();
    Pango::FontDescription font = style->get_font(style->get_state());
    double size = static_cast<double>(font.get_size()) / PANGO_SCALE;
    // GTK gives a pixel size in points at the screen's DPI setting.
    const int dpi = Gtk::Settings::get_default()->property_gtk_xft_dpi();
    return font.get_size_is_absolute() ? size : size * (dpi > 0 ? dpi / 1024.0 : 96) / 72;
}

Gtk::Label* first_label(Gtk::Widget& widget) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) return label;
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
        for (Gtk::Widget* child : container->get_children())
            if (Gtk::Label* label = first_label(*child)) return label;
    }
    return nullptr;
}

class Theme : public MainWindowTest {
protected:
    Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
    void TearDown() override {
        MainWindowTest::TearDown();
        settings->property_gtk_application_prefer_dark_theme() = false;
        settings->reset_property("gtk-font-name");
        settings->reset_property("gtk-xft-dpi");
    }
};

TEST_F(Theme, MenuAndStatusTextStayReadableUnderALightAndADarkTheme) {
    qm::MainWindow& f = show();
    f.status_bar.set_simple_text("完了");
    for (bool dark : {false, true}) {
        settings->property_gtk_application_prefer_dark_theme() = dark;
        next_frame();  // styles are looked up again before the frame is drawn
        Gtk::Label* menu = first_label(f.menu().file_menu_item);
        Gtk::Label* status = first_label(f.status_bar);
        ASSERT_TRUE(menu && status);
        EXPECT_GE(contrast(*menu), 4.5) << (dark ? "dark" : "light") << " menu bar";
        EXPECT_GE(contrast(*status), 4.5) << (dark ? "dark" : "light") << " status bar";
        const bool darkBackground = luminance(background_behind(f.status_bar)) < 0.2;
        EXPECT_EQ(darkBackground, dark) << "the window's background is the theme's";
    }
}

struct TextSizeCase {
    const char* name;
    const char* font;  // gtk-font-name
    int dpi;           // gtk-xft-dpi in dots per inch
    double pixels;     // the window's font
    int status_height;
};

class TextScale : public Theme, public ::testing::WithParamInterface<TextSizeCase> {};

// The designed 12-pixel font and 21-pixel status bar hold at GTK's default; a larger font or
// DPI setting grows both alike.
TEST_P(TextScale, TheWindowsFontAndDesignedSizesFollowTheSetting) {
    const TextSizeCase& c = GetParam();
    settings->property_gtk_font_name() = c.font;
    settings->property_gtk_xft_dpi() = c.dpi * 1024;
    qm::MainWindow& f = show();
    Gtk::Label* menu = first_label(f.menu().file_menu_item);
    ASSERT_TRUE(menu);
    EXPECT_NEAR(font_pixels(*menu), c.pixels, 0.05);
    EXPECT_NEAR(font_pixels(*first_label(f.status_bar)), c.pixels, 0.05);
    EXPECT_EQ(f.status_bar.get_allocated_height(), c.status_height);
}

INSTANTIATE_TEST_SUITE_P(Settings, TextScale,
                         ::testing::Values(TextSizeCase{"Default", "Sans 10", 96, 12, 21},
                                           TextSizeCase{"LargerFont", "Sans 15", 96, 18, 32},
                                           TextSizeCase{"HigherDpi", "Sans 10", 144, 18, 32}),
                         [](const auto& param) { return std::string(param.param.name); });

// A change of the setting while the window is open reaches its font at once.
TEST_F(Theme, AChangedFontSettingReachesTheOpenWindow) {
    qm::MainWindow& f = show();
    Gtk::Label* menu = first_label(f.menu().file_menu_item);
    ASSERT_TRUE(menu);
    EXPECT_NEAR(font_pixels(*menu), 12, 0.05);
    settings->property_gtk_font_name() = "Sans 20";
    EXPECT_TRUE(run_until([&] { return std::abs(font_pixels(*menu) - 24) < 0.05; }))
        << font_pixels(*menu);
}

}  // namespace
