/*
 * Writes the HTML specimen of a font file and handles the addresses its faces are loaded from.
 * font_page works from facts already read: it puts an information bar on top and adds a section
 * per face, or a refusal when there are none. Samples and style rules meet through class names:
 * face 0 at 12 pixels has the classes f0 and s12, which both sides derive from the face's position
 * and kSizes. font_faces_address makes the base of an address, and font_face_index reads back the
 * number that follows it.
 */
#include "previews/fonts/FontPage.h"

#include "base/GHandles.h"
#include "base/Text.h"
#include "previews/PageHtml.h"
#include "previews/UnshownFilePage.h"

#include <glib.h>

#include <array>

namespace qm {
namespace {

// The part of the style that is the same for all fonts; font_page adds the generated face and size
// rules after it. A sample wider than the page is cut off, not wrapped, so each size keeps to one
// line.
constexpr const char* kStyle = R"css(
:root { color-scheme: light dark; }
html, body { margin: 0; background: #fff; color: #1f2328; }
body { font-family: "Noto Sans CJK JP", "IPAPGothic", "IPAexGothic", sans-serif; font-size: 12px; }
.info { position: sticky; top: 0; z-index: 2; display: flex; gap: 1.2em; padding: 5px 12px;
  background: #f6f8fa; border-bottom: 1px solid #d0d7de; white-space: nowrap; }
.info .name { font-weight: bold; overflow: hidden; text-overflow: ellipsis; }
.face { padding: 16px 28px 8px; border-bottom: 1px solid #d8dee4; }
.face h1 { font-size: 20px; margin: 0 0 2px; overflow-wrap: anywhere; }
.face .other { color: #59636e; margin: 0 0 10px; }
table.facts { border-collapse: collapse; margin: 0 0 14px; }
table.facts th { font-weight: normal; color: #59636e; text-align: left; vertical-align: top;
  white-space: nowrap; padding: 2px 18px 2px 0; }
table.facts td { padding: 2px 0; }
.sample { display: flex; align-items: baseline; gap: 12px; margin: 0 0 6px; }
.sample .px { flex: none; width: 3.5em; color: #8c959f; text-align: right; }
.sample p { margin: 0; line-height: 1.3; white-space: nowrap; overflow: hidden; }
.note, .refused { color: #59636e; margin: 8px 0 12px; }
.refused { margin: 24px 28px; color: inherit; }
@media (prefers-color-scheme: dark) {
  html, body { background: #1e1e1e; color: #e6e6e6; }
  .info { background: #161b22; border-bottom-color: #30363d; }
  .face { border-bottom-color: #30363d; }
  .face .other, table.facts th, .note { color: #9198a1; }
}
)css";

// Read by both samples and faces_style, so a size added here gets its line and its rule together.
constexpr std::array kSizes{12, 18, 24, 36, 48};
constexpr const char* kPangram = "The quick brown fox jumps over the lazy dog. 0123456789";
// The whole kana in a verse, with its kanji where the face has them.
constexpr const char* kJapanese = "色は匂へど散りぬるを　我が世誰ぞ常ならむ";
// For a face that has the kana but not every kanji of the verse above.
constexpr const char* kKana = "いろはにほへと　ちりぬるを　イロハニホヘト";

std::string base_name(const std::string& path) {
    GCharPtr name(g_path_get_basename(path.c_str()));
    return name.get();
}

// The value goes in as markup, so callers escape it first.
std::string row(const char* label, const std::string& value_html) {
    return std::string("<tr><th>") + label + "</th><td>" + value_html + "</td></tr>\n";
}

// `face` only picks the class; the text is drawn in that face through the rule faces_style writes
// for the same number.
std::string samples(const std::string& text, std::size_t face) {
    std::string html;
    for (int size : kSizes)
        html += "<div class=\"sample\"><span class=\"px\">" + std::to_string(size) +
                " px</span><p class=\"f" + std::to_string(face) + " s" + std::to_string(size) +
                "\">" + escape_html(text) + "</p></div>\n";
    return html;
}

// Names the outlines only where they add something: a WOFF2 file with TrueType outlines gives
// "WOFF2（アウトライン: TrueType）", while TrueType for both gives it once. With no container known, the
// outlines stand alone.
std::string format_text(const FontFacts& facts, const FontFace& face) {
    std::string text = facts.container.empty() ? face.outlines : facts.container;
    if (!face.outlines.empty() && face.outlines != text)
        text += "（アウトライン: " + face.outlines + "）";
    return text;
}

// Gives for example "ラテン文字 52、かな 83", in the order read_characters listed the scripts.
std::string scripts_text(const FontFace& face) {
    std::string text;
    for (const ScriptCount& script : face.scripts) {
        if (!text.empty()) text += "、";
        text += std::string(script.name) + " " + group_thousands(script.characters);
    }
    return text;
}

// `index` must be the face's place in facts.faces, the number faces_style uses, or the samples
// would be drawn in another face.
std::string face_html(const FontFacts& facts, const FontFace& face, std::size_t index) {
    std::string html = "<section class=\"face\">\n<h1>" + escape_html(face.family) + "</h1>\n";
    std::string other = face.other_family;
    // A second name "Example" with the style "Bold" reads "Example · Bold"; with only one of them
    // the dot is left out.
    if (!face.style.empty()) other += (other.empty() ? "" : " · ") + face.style;
    if (!other.empty()) html += "<p class=\"other\">" + escape_html(other) + "</p>\n";
    html += "<table class=\"facts\">\n" + row("ファミリー名", escape_html(face.family));
    if (!face.other_family.empty()) html += row("別名", escape_html(face.other_family));
    html += row("スタイル", escape_html(face.style)) +
            row("形式", escape_html(format_text(facts, face))) +
            row("文字数", group_thousands(face.characters.size()) + " 文字（グリフ " +
                              group_thousands(face.glyphs) + " 個）");
    if (!face.scripts.empty()) html += row("文字の内訳", escape_html(scripts_text(face)));
    html += "</table>\n";
    // draws wants every character, so the verse with kanji is tried first and the kana only when
    // something is missing from it. Without the test the engine would fill gaps from other fonts,
    // and the sample would not show this face.
    if (face.draws(kJapanese))
        html += samples(kJapanese, index);
    else if (face.draws(kKana))
        html += samples(kKana, index);
    else
        html += "<p class=\"note\">この書体には日本語の文字がありません。</p>\n";
    // Does not depend on the Japanese sample: a face that draws both shows both.
    if (face.draws(kPangram)) html += samples(kPangram, index);
    return html + "</section>\n";
}

// Each face is a family of the page's own, so a face never stands in for another.
std::string faces_style(const FontInput& font) {
    // Face 0 gets the family "qm-face-0", loaded from the address followed by "0", and the class
    // .f0 that uses it.
    std::string style;
    for (std::size_t i = 0; i < font.facts.faces.size(); ++i) {
        const std::string n = std::to_string(i);
        style += "@font-face { font-family: \"qm-face-" + n + "\"; src: url(\"" +
                 font.faces_address + n + "\"); }\n.f" + n + " { font-family: \"qm-face-" + n +
                 "\"; }\n";
    }
    // Sizes have classes apart from the faces, so any face combines with any size without a rule
    // for each pair.
    for (int size : kSizes)
        style += ".s" + std::to_string(size) + " { font-size: " + std::to_string(size) + "px; }\n";
    return style;
}

}  // namespace

std::string font_faces_address(const std::string& token) {
    return std::string(kFontScheme) + "://" + token + "/";
}

std::optional<unsigned> font_face_index(const std::string& address) {
    const std::string prefix = std::string(kFontScheme) + "://";
    if (!address.starts_with(prefix)) return std::nullopt;
    // The search starts after the prefix, whose own slashes would otherwise be found first.
    const std::size_t slash = address.find('/', prefix.size());
    // One to three characters may follow the slash, so the number stays within 0 to 999 and cannot
    // overflow. With the slash at position 20, address sizes 22 to 24 pass.
    if (slash == std::string::npos || slash + 1 >= address.size() || slash + 4 < address.size())
        return std::nullopt;
    unsigned index = 0;
    for (std::size_t i = slash + 1; i < address.size(); ++i) {
        if (!g_ascii_isdigit(address[i])) return std::nullopt;
        // For "12" the index goes from 0 to 1, then to 1 * 10 + 2 = 12.
        index = index * 10 + static_cast<unsigned>(address[i] - '0');
    }
    return index;
}

std::string font_page(const FontInput& font) {
    const std::string name = escape_html(display_file_name(base_name(font.path)));
    std::string body = "<div class=\"info\"><span class=\"name\">" + name + "</span>";
    if (!font.facts.container.empty())
        body += "<span class=\"format\">" + escape_html(font.facts.container) + "</span>";
    body += "<span class=\"size\">" + escape_html(shown_file_size(font.size)) + "</span></div>\n";
    // Stands as it is only for the refusal, which loads no font; with faces it is replaced below.
    std::string policy = "default-src 'none'; style-src 'unsafe-inline'";
    if (font.facts.faces.empty()) {
        body +=
            "<p class=\"refused\">このフォントファイルは壊れているか、フォントではないため読み取れません。</p>\n";
        return made_page_html({name, policy, kStyle, "class=\"font\""}, body);
    }
    if (font.facts.faces.size() > 1)
        body += "<p class=\"refused faces\">このファイルには " +
                group_thousands(font.facts.faces.size()) + " 個の書体があります。</p>\n";
    for (std::size_t i = 0; i < font.facts.faces.size(); ++i)
        body += face_html(font.facts, font.facts.faces[i], i);
    // The faces come from their one address and nothing else does.
    policy = "default-src 'none'; font-src " + font.faces_address + "; style-src 'unsafe-inline'";
    return made_page_html({name, policy, std::string(kStyle) + faces_style(font), "class=\"font\""},
                          body);
}

}  // namespace qm
