/*
 * Builds the page a picture is shown on, or one that says in words why it is not shown.
 * picture_page weighs the header facts it is given, not the file itself, and takes one of three
 * bodies: too many pixels, recognized but without a usable size, or the picture with its zoom
 * control. All three carry the bar, which has its zoom button in the last alone. The style sheet
 * switches the zoom through sibling selectors, so the check box must stay ahead of the bar and the
 * view, at the same level.
 */
#include "previews/PicturePage.h"

#include "base/GHandles.h"
#include "base/Text.h"
#include "previews/PageHtml.h"
#include "previews/UnshownFilePage.h"

#include <glib.h>

namespace qm {
namespace {

// The hidden check box holds the zoom: its label is the picture and the bar's button, so a click
// on either, or Space once the page has the keyboard, switches without a script.
constexpr const char* kStyle = R"css(
:root { color-scheme: light dark; }
html, body { margin: 0; background: #fff; color: #1f2328; }
body { font-family: "Noto Sans CJK JP", "IPAPGothic", "IPAexGothic", sans-serif; font-size: 12px; }
#actual { position: fixed; top: 0; left: 0; width: 1px; height: 1px; opacity: 0; margin: 0; }
.info { position: sticky; top: 0; left: 0; z-index: 2; display: flex; align-items: center;
  gap: 1.2em; height: 28px; box-sizing: border-box; padding: 0 12px; white-space: nowrap;
  background: #f6f8fa; border-bottom: 1px solid #d0d7de; }
.info .name { font-weight: bold; overflow: hidden; text-overflow: ellipsis; }
.info .zoom { margin-left: auto; padding: 1px 10px; border: 1px solid #afb8c1; border-radius: 4px;
  background: #fff; cursor: pointer; }
#actual:focus-visible ~ .info .zoom { outline: 2px solid #0969da; }
.view { display: block; padding: 8px; }
.view img { display: block; margin: 0 auto; max-width: 100%; max-height: calc(100vh - 44px);
  cursor: zoom-in; background: repeating-conic-gradient(#c8c8c8 0% 25%, #fff 0% 50%) 0 0 / 16px 16px; }
#actual:checked ~ .view img { max-width: none; max-height: none; cursor: zoom-out; }
.fitted, #actual:checked ~ .info .actual { display: none; }
#actual:checked ~ .info .fitted { display: inline; }
.refused { margin: 24px 28px; line-height: 1.7; }
@media (prefers-color-scheme: dark) {
  html, body { background: #1e1e1e; color: #e6e6e6; }
  .info { background: #161b22; border-bottom-color: #30363d; }
  .info .zoom { background: #21262d; border-color: #484f58; }
}
)css";

std::string base_name(const std::string& path) {
    GCharPtr name(g_path_get_basename(path.c_str()));
    return name.get();
}

// A zero or negative side counts as no size, so both values can be dereferenced and multiplied
// once this returns true.
bool has_size(const PictureFacts& facts) {
    return facts.width && facts.height && *facts.width > 0 && *facts.height > 0;
}

// Call it only after has_size, since both optionals are dereferenced unchecked. Each side is
// widened before the multiplication: 50,000 by 50,000 is 2,500,000,000, more than a 32-bit int
// holds.
std::uint64_t pixels(const PictureFacts& facts) {
    return static_cast<std::uint64_t>(*facts.width) * static_cast<std::uint64_t>(*facts.height);
}

std::string pixel_size_text(const PictureFacts& facts) {
    if (!has_size(facts)) return "大きさ不明";
    return group_thousands(static_cast<std::uint64_t>(*facts.width)) + " × " +
           group_thousands(static_cast<std::uint64_t>(*facts.height)) + " ピクセル";
}

// The count of pixels in the units Japanese counts them in: "25 億画素", "6,400 万画素".
std::string pixel_count_text(std::uint64_t count) {
    // The division rounds down, so 99,999,999 still reads as 9,999 万画素 and one pixel more makes it
    // 1 億画素.
    if (count >= 100'000'000) return group_thousands(count / 100'000'000) + " 億画素";
    if (count >= 10'000) return group_thousands(count / 10'000) + " 万画素";
    return group_thousands(count) + " 画素";
}

std::string bar_html(const PictureInput& picture, bool shown) {
    std::string html =
        "<div class=\"info\"><span class=\"name\">" +
        escape_html(display_file_name(base_name(picture.path))) + "</span><span class=\"pixels\">" +
        escape_html(pixel_size_text(picture.facts)) + "</span><span class=\"type\">" +
        escape_html(display_text(content_type_description(picture.mime_type))) +
        "</span><span class=\"size\">" + escape_html(shown_file_size(picture.size)) + "</span>";
    // The label works the check box whose id is "actual". The refusal pages have no such box, so
    // they pass false and get no button.
    if (shown)
        html +=
            "<label for=\"actual\" class=\"zoom\" title=\"画像のクリックかスペースキーでも切り替わります\">"
            "<span class=\"actual\">100 % で表示</span><span class=\"fitted\">"
            "ウィンドウに合わせる</span></label>";
    return html + "</div>\n";
}

}  // namespace

std::string picture_page(const PictureInput& picture) {
    const PictureFacts& facts = picture.facts;
    const std::string name = escape_html(display_file_name(base_name(picture.path)));
    std::string body;
    // has_size is asked first because pixels would otherwise dereference an empty value. The limit
    // itself still passes: 8,000 by 8,000 is exactly 64,000,000 and is shown, while 8,001 by 8,000
    // is refused.
    if (has_size(facts) && pixels(facts) > kPictureDecodePixels) {
        body =
            bar_html(picture, false) + "<p class=\"refused\">この画像は " +
            escape_html(pixel_count_text(pixels(facts))) + "あり、安全に表示できる大きさ（" +
            escape_html(pixel_count_text(kPictureDecodePixels)) +
            "）を超えるため表示しません。ファイル一覧でダブルクリックすると、画像のプログラムで開きます。</p>\n";
    } else if (facts.recognized && !has_size(facts)) {
        body = bar_html(picture, false) +
               "<p class=\"refused\">この画像は壊れているため表示できません。</p>\n";
    } else {
        // A format the reader does not know may still be one the engine shows.
        body = "<input type=\"checkbox\" id=\"actual\" aria-label=\"100 % で表示\">\n" +
               bar_html(picture, true) + "<label for=\"actual\" class=\"view\"><img src=\"" +
               escape_html(picture.address) + "\" alt=\"" + name + "\"></label>\n";
    }
    // The picture comes from its own address alone, under its own scheme (a file, or the
    // program's scheme for a name that is not UTF-8).
    const std::string scheme = picture.address.substr(0, picture.address.find(':') + 1);
    const std::string policy =
        "default-src 'none'; img-src " + scheme + "; style-src 'unsafe-inline'";
    return made_page_html({name, policy, kStyle, "class=\"picture\""}, body);
}

}  // namespace qm
