// Font files on the real engine: a specimen drawn in the font's own faces, loaded from the one
// address granted to that page and refused to any other; a damaged font says so. After each, the
// next file chosen shows.
#include "BrowserHarness.h"

#include "support/FontFiles.h"

#include <filesystem>

using qmtest::BrowserHarness;
using qmtest::TempDir;
using qmtest::write_file;

namespace {

class FontPageE2E : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* font : {qmtest::kLatinFont, qmtest::kLatinBoldFont, qmtest::kSerifFont,
                                 qmtest::kJapaneseFont, qmtest::kCffFont})
            if (!std::filesystem::exists(font))
                GTEST_SKIP() << "the fonts scripts/setup installs are missing";
        std::filesystem::copy_file(qmtest::kLatinFont, dir / "DejaVuSans.ttf");
        std::filesystem::copy_file(qmtest::kJapaneseFont, dir / "ipag.ttf");
        std::filesystem::copy_file(qmtest::kCffFont, dir / "Cantarell.otf");
        // A name that is not UTF-8, which the engine is given under the program's own scheme.
        std::filesystem::copy_file(qmtest::kLatinBoldFont, dir / "caf\xe9.ttf");
        write_file(dir / "pair.ttc",
                   qmtest::font_collection({qmtest::kSerifFont, qmtest::kJapaneseFont}));
        write_file(dir / "bold.woff2", qmtest::woff2_font(qmtest::kLatinBoldFont));
        write_file(dir / "broken.ttf", std::string("\0\1\0\0", 4) + std::string(300, 'x'));
        write_file(dir / "next.txt", "次のファイル\n");
    }
    void show(const std::string& name) {
        ASSERT_TRUE(web.load(dir / name));
        EXPECT_EQ(web.browser.location(), dir / name);
    }
    // The faces the page asked for, each "loaded" once drawn from the font, "error" if refused.
    std::string face_states() {
        std::string states;
        qmtest::run_until([&] {
            states = web.evaluate(
                "document.fonts.ready.then(() => 0), "
                "[...document.fonts].map(f => f.status).join(' ')");
            return states.find("loading") == std::string::npos &&
                   states.find("unloaded") == std::string::npos;
        });
        return states;
    }
    std::string texts(const std::string& selector) {
        return web.evaluate("[...document.querySelectorAll('" + selector +
                            "')].map(e => e.innerText).join('|')");
    }
    TempDir dir;
    BrowserHarness web;
};

TEST_F(FontPageE2E, EachFontShowsASpecimenInItsOwnFacesAndTheNextFileShowsAfterIt) {
    const struct {
        const char* file;
        const char* families;  // each face's heading
        const char* faces;     // each face's state
        bool japanese;         // the Japanese sample is drawn
        const char* fact;      // a line the facts hold
    } cases[] = {
        {"DejaVuSans.ttf", "DejaVu Sans", "loaded", false, "形式\tTrueType"},
        {"ipag.ttf", "IPAゴシック", "loaded", true, "別名\tIPAGothic"},
        {"Cantarell.otf", "Cantarell", "loaded", false, "形式\tOpenType（アウトライン: CFF）"},
        {"pair.ttc", "DejaVu Serif|IPAゴシック", "loaded loaded", true, "TrueType Collection"},
        {"bold.woff2", "DejaVu Sans", "loaded", false, "スタイル\tBold"},
        {"caf\xe9.ttf", "DejaVu Sans", "loaded", false, "スタイル\tBold"},
        {"broken.ttf", "", "", false,
         "このフォントファイルは壊れているか、フォントではないため読み取れません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        show(c.file);
        EXPECT_EQ(texts(".face h1"), c.families);
        EXPECT_EQ(face_states(), c.faces);
        const std::string page = web.evaluate("document.body.innerText");
        EXPECT_NE(page.find(c.fact), std::string::npos) << page;
        if (*c.families) {
            EXPECT_NE(page.find("The quick brown fox jumps over the lazy dog."), std::string::npos);
            EXPECT_NE(page.find("文字数"), std::string::npos);
            EXPECT_NE(page.find("ラテン文字"), std::string::npos);
        }
        EXPECT_EQ(page.find("色は匂へど散りぬるを") != std::string::npos, c.japanese) << page;
        show("next.txt");
        EXPECT_EQ(web.evaluate("document.body.innerText"), "次のファイル\n");
    }
    show("ipag.ttf");
    EXPECT_NE(texts("table.facts tr").find("文字の内訳\tラテン文字"), std::string::npos);
    const std::string facts = texts("table.facts tr");
    EXPECT_NE(facts.find("かな "), std::string::npos) << facts;
    EXPECT_NE(facts.find("漢字 "), std::string::npos) << facts;
}

// The page loads its faces and nothing else; its faces' address serves no other document, not
// even the next one in the same view.
TEST_F(FontPageE2E, TheFacesAreServedToTheirPageAlone) {
    show("DejaVuSans.ttf");
    ASSERT_EQ(face_states(), "loaded");
    const std::string face = web.evaluate(
        "document.querySelector('style').textContent.match(/url\\(\"([^\"]+)\"\\)/)[1]");
    ASSERT_TRUE(face.starts_with("quillmere-font://")) << face;
    auto loads = [&](const std::string& address) {
        web.evaluate("window.probe = 'pending'; new FontFace('probe', 'url(\"" + address +
                     "\")').load().then(() => probe = 'loaded', () => probe = 'refused'), 0");
        std::string state;
        qmtest::run_until([&] { return (state = web.evaluate("probe")) != "pending"; });
        return state;
    };
    EXPECT_EQ(loads(face), "loaded");
    EXPECT_EQ(loads(face.substr(0, face.size() - 1) + "1"), "refused") << "a face it has not";
    EXPECT_EQ(
        loads(qm::GCharPtr(g_filename_to_uri((dir / "ipag.ttf").c_str(), nullptr, nullptr)).get()),
        "refused")
        << "no other font, by its path";
    show("next.txt");
    EXPECT_EQ(loads(face), "refused");
}

}  // namespace
