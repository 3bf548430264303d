// Pictures on the real engine: the bar with their facts, fitted or at 100 % by a click or Space,
// a checkerboard under transparency, and a header that claims too many pixels described, never
// decoded. After each, the next file chosen shows.
#include "BrowserHarness.h"

#include "previews/UnshownFilePage.h"
#include "support/GuiEvents.h"

#include <cairo.h>
#include <gdkmm/pixbuf.h>
#include <zlib.h>

#include <filesystem>

using qmtest::BrowserHarness;
using qmtest::TempDir;
using qmtest::write_file;

namespace {

// Makes picture files, loads them in the browser and checks what the page says and draws. Ordinary
// pictures come from save_picture; the PNG with a huge claimed size is put together from bytes by
// png_claiming, through png_chunk and this function, which appends a number with its highest byte
// first as PNG wants it. The fixture writes the whole set before each test, so a test only names a
// file to show. A picture may finish decoding after its page has loaded, so tests wait on the
// image before they measure it.
void big_endian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

// A chunk is length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data, which is why the two are joined first. type must have at least four
// characters; with empty data, as for IEND, the length is 0.
void png_chunk(std::string& out, const char* type, const std::string& data) {
    big_endian(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    big_endian(out, static_cast<std::uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// A PNG whose header says `width` × `height` and whose data is a megabyte of zeros compressed
// to a kilobyte: the start of a decompression bomb.
std::string png_claiming(std::uint32_t width, std::uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8), header;
    big_endian(header, width);
    big_endian(header, height);
    // The length is given because the text holds zero bytes, where a plain C string would end.
    // With width and height this makes the 13 bytes of the header.
    header += std::string("\x08\x06\x00\x00\x00", 5);
    png_chunk(png, "IHDR", header);
    const std::string zeros(1 << 20, '\0');
    // length goes in as the room available, the worst case for this input, and compress sets it to
    // the bytes really written; the resize then cuts off the unused tail.
    uLongf length = compressBound(zeros.size());
    std::string data(length, '\0');
    compress(reinterpret_cast<Bytef*>(data.data()), &length,
             reinterpret_cast<const Bytef*>(zeros.data()), zeros.size());
    data.resize(length);
    png_chunk(png, "IDAT", data);
    png_chunk(png, "IEND", "");
    return png;
}

// rgba is read as 0xRRGGBBAA, so 0x3366cc80 is a half-transparent blue; the last byte has no
// effect without an alpha channel. type chooses the format, not the ending of path.
void save_picture(const std::string& path, int width, int height, bool alpha, guint32 rgba,
                  const char* type) {
    auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, alpha, 8, width, height);
    picture->fill(rgba);
    picture->save(path, type);
}

class PicturePageE2E : public ::testing::Test {
protected:
    void SetUp() override {
        save_picture(dir / "alpha.png", 40, 30, true, 0x3366cc80, "png");
        // Wholly transparent, so that only what the page paints behind it can be seen.
        save_picture(dir / "clear.png", 64, 64, true, 0x00000000, "png");
        save_picture(dir / "photo.jpg", 2400, 1600, false, 0xcc6633ff, "jpeg");
        write_file(dir / "drawing.svg",
                   "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80'>"
                   "<rect width='60' height='80' fill='teal'/></svg>");
        // 50,000 × 50,000 is 2,500,000,000 pixels, the 25 億 of the expected message and far over
        // its limit of 6,400 万.
        write_file(dir / "huge.png", png_claiming(50000, 50000));
        // The signature is right, so the file still counts as a PNG, but no header follows to give
        // a size.
        write_file(dir / "damaged.png", std::string("\x89PNG\r\n\x1a\n", 8) + "not a picture");
        write_file(dir / "next.txt", "次のファイル\n");
    }
    void show(const std::string& name) {
        ASSERT_TRUE(web.load(dir / name));
        EXPECT_EQ(web.browser.location(), dir / name);
    }
    // Answers "none" when nothing matches, so a missing element shows up as a failed comparison
    // and not as a script error.
    std::string text_of(const std::string& selector) {
        return web.evaluate("(document.querySelector('" + selector +
                            "') || {innerText: 'none'}).innerText");
    }
    // The width as laid out on the page, not the picture's own: "2400" for photo.jpg at 100 %,
    // less when fitted.
    std::string shown_width() {
        return web.evaluate(
            "String(document.querySelector('.view img').getBoundingClientRect()"
            ".width)");
    }
    TempDir dir;
    BrowserHarness web;
};

TEST_F(PicturePageE2E, EachPictureShowsItsFactsAndTheNextFileShowsAfterIt) {
    const struct {
        const char* file;
        const char* mime;
        const char* pixels;
        const char* natural_width;  // "none" where the picture is not shown
        const char* message;        // said in place of the picture, if anything
    } cases[] = {
        {"alpha.png", "image/png", "40 × 30 ピクセル", "40", ""},
        {"photo.jpg", "image/jpeg", "2,400 × 1,600 ピクセル", "2400", ""},
        {"drawing.svg", "image/svg+xml", "120 × 80 ピクセル", "120", ""},
        {"huge.png", "image/png", "50,000 × 50,000 ピクセル", "none",
         "この画像は 25 億画素あり、安全に表示できる大きさ（6,400 万画素）を超えるため表示しません。"},
        {"damaged.png", "image/png", "大きさ不明", "none",
         "この画像は壊れているため表示できません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        show(c.file);
        const std::string bar = text_of(".info");
        EXPECT_NE(bar.find(c.pixels), std::string::npos) << bar;
        EXPECT_NE(bar.find(qm::content_type_description(c.mime)), std::string::npos) << bar;
        // Taken from the file itself, as the length of an encoded picture depends on the encoder.
        const auto size = std::filesystem::file_size(dir / c.file);
        EXPECT_NE(bar.find(qm::shown_file_size(size)), std::string::npos) << bar;
        // Three answers: "none" without an image, an empty string while it loads, which keeps the
        // wait going, and its own width once complete.
        ASSERT_TRUE(qmtest::run_until([&] {
            return web.evaluate(
                       "(img => img ? (img.complete ? String(img.naturalWidth) : '') "
                       ": 'none')(document.querySelector('.view img'))") == c.natural_width;
        }));
        if (*c.message) {
            EXPECT_NE(text_of(".refused").find(c.message), std::string::npos)
                << text_of(".refused");
        }
        show("next.txt");
        EXPECT_EQ(text_of("pre"), "次のファイル\n");
    }
}

// A picture larger than the pane is fitted to it; a click on it, or Space, shows it at 100 %, and
// again fits it.
TEST_F(PicturePageE2E, AClickOrSpaceSwitchesBetweenFittedAndActualSize) {
    show("photo.jpg");
    ASSERT_TRUE(qmtest::run_until(
        [&] { return web.evaluate("document.querySelector('.view img').complete") == "true"; }));
    const int pane = std::stoi(web.evaluate("String(innerWidth)"));
    EXPECT_LE(std::stod(shown_width()), pane);
    // The label names what the next click will do, not the present state.
    EXPECT_EQ(text_of(".zoom"), "100 % で表示");

    // Halfway across the pane the point lies on the picture both fitted and at full size, so the
    // same click serves both ways.
    web.click(pane / 2.0, 200);
    ASSERT_TRUE(qmtest::run_until([&] { return shown_width() == "2400"; })) << shown_width();
    EXPECT_EQ(text_of(".zoom"), "ウィンドウに合わせる");
    web.click(pane / 2.0, 200);
    ASSERT_TRUE(qmtest::run_until([&] { return std::stod(shown_width()) <= pane; }));

    // The keyboard: the hidden check box takes the focus as the page's first control.
    auto& window = dynamic_cast<Gtk::Window&>(*web.browser.widget().get_toplevel());
    ASSERT_TRUE(qmtest::make_active(window));
    web.browser.focus_page(false);
    // The focus must have reached the check box before Space is sent, or the key would go
    // elsewhere.
    ASSERT_TRUE(
        qmtest::run_until([&] { return web.evaluate("document.activeElement.id") == "actual"; }));
    qmtest::send_key(window, GDK_KEY_space);
    EXPECT_TRUE(qmtest::run_until([&] { return shown_width() == "2400"; })) << shown_width();
}

// Only the eye tells a checkerboard: the pixels under a wholly transparent picture alternate
// between two greys in squares of 8 pixels.
TEST_F(PicturePageE2E, ACheckerboardShowsUnderTransparency) {
    show("clear.png");
    ASSERT_TRUE(qmtest::run_until(
        [&] { return web.evaluate("document.querySelector('.view img').complete") == "true"; }));
    const std::string rect = web.evaluate(
        "(r => Math.round(r.left) + ' ' + Math.round(r.top))(document.querySelector('.view img')"
        ".getBoundingClientRect())");
    // std::stoi stops at the space, so the first call reads left from the whole string.
    const int left = std::stoi(rect), top = std::stoi(rect.substr(rect.find(' ') + 1));
    cairo_surface_t* surface = nullptr;
    // The snapshot arrives later, in the callback, which stores it through the pointer to surface;
    // it stays null until then, and also if the snapshot fails.
    webkit_web_view_get_snapshot(
        web.browser.view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer out) {
            *static_cast<cairo_surface_t**>(out) =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        },
        &surface);
    ASSERT_TRUE(qmtest::run_until([&] { return surface != nullptr; }));
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows are stride bytes apart and pixels four. One byte of a pixel is enough, as the colour
    // channels of a grey are equal.
    auto grey = [&](int x, int y) { return data[(top + y) * stride + (left + x) * 4]; };
    // 4 and 12 are the middles of the first and second squares, 0 to 7 and 8 to 15: neighbours
    // differ, diagonals match.
    EXPECT_NE(grey(4, 4), grey(12, 4));
    EXPECT_EQ(grey(4, 4), grey(12, 12));
    EXPECT_EQ(grey(12, 4), grey(4, 12));
    // The finish call hands the surface over to its caller, who has to release it.
    cairo_surface_destroy(surface);
}

}  // namespace
