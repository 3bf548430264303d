// Font files as the system reads them, without installing them: each face's names and characters,
// a collection's faces cut out one by one, and the specimen page that draws them from the one
// address granted it.
#include "previews/fonts/FontCollection.h"
#include "previews/fonts/FontFacts.h"
#include "previews/fonts/FontPage.h"
#include "support/FontFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using qmtest::TempDir;
using qmtest::write_file;

bool installed(std::initializer_list<const char*> fonts) {
    for (const char* font : fonts)
        if (!std::filesystem::exists(font)) return false;
    return true;
}

// A script that is not listed counts as 0, so callers need not check for it first.
std::uint64_t count_of(const qm::FontFace& face, const std::string& script) {
    for (const qm::ScriptCount& count : face.scripts)
        if (count.name == script) return count.characters;
    return 0;
}

// Within these tests the plain name FontFacts means this fixture, so the facts read from a file
// have to be written qm::FontFacts.
class FontFacts : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so a machine without these fonts skips
    // the tests instead of failing them. The FontPage tests build their faces by hand and do not
    // use this fixture.
    void SetUp() override {
        if (!installed({qmtest::kLatinFont, qmtest::kLatinBoldFont, qmtest::kSerifFont,
                        qmtest::kJapaneseFont, qmtest::kCffFont}))
            GTEST_SKIP() << "the fonts scripts/setup installs are missing";
    }
    // A new directory for each test, as the test framework makes a new fixture for each.
    TempDir dir;
};

TEST_F(FontFacts, EachKindOfFontFileIsReadAsTheSystemReadsIt) {
    write_file(dir / "pair.ttc", qmtest::font_collection({qmtest::kLatinFont, qmtest::kSerifFont}));
    write_file(dir / "bold.woff2", qmtest::woff2_font(qmtest::kLatinBoldFont));
    // One entry of families for each face expected, in file order. The style, outlines and kana
    // hold for every face of the file, which is why the collection pairs two fonts of the same
    // style.
    const struct {
        std::string path;
        const char* container;
        std::vector<std::string> families;
        const char* style;
        const char* outlines;
        bool kana;
    } cases[] = {
        {qmtest::kLatinFont, "TrueType", {"DejaVu Sans"}, "Book", "TrueType", false},
        {qmtest::kJapaneseFont, "TrueType", {"IPAゴシック"}, "Regular", "TrueType", true},
        {qmtest::kCffFont, "OpenType", {"Cantarell"}, "Regular", "CFF", false},
        {dir / "pair.ttc",
         "TrueType Collection",
         {"DejaVu Sans", "DejaVu Serif"},
         "Book",
         "TrueType",
         false},
        {dir / "bold.woff2", "WOFF2", {"DejaVu Sans"}, "Bold", "TrueType", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const qm::FontFacts facts = qm::read_font_facts(c.path);
        EXPECT_EQ(facts.container, c.container);
        // This must stop the test on a mismatch, since the loop below indexes the faces by the
        // families expected.
        ASSERT_EQ(facts.faces.size(), c.families.size());
        for (std::size_t i = 0; i < c.families.size(); ++i) {
            const qm::FontFace& face = facts.faces[i];
            EXPECT_EQ(face.family, c.families[i]);
            EXPECT_EQ(face.style, c.style);
            EXPECT_EQ(face.outlines, c.outlines);
            // 52 is the basic Latin alphabet, 26 capitals and 26 small letters.
            EXPECT_GE(count_of(face, "ラテン文字"), 52u);
            EXPECT_TRUE(std::is_sorted(face.characters.begin(), face.characters.end()));
            // A character counted under two scripts, or under none, would put this sum off the
            // number of characters.
            std::uint64_t counted = 0;
            for (const qm::ScriptCount& script : face.scripts) counted += script.characters;
            EXPECT_EQ(counted, face.characters.size()) << "every character in one script";
            // The threshold lets a font hold a few kana without counting as one that covers them.
            EXPECT_EQ(count_of(face, "かな") > 150, c.kana);
            EXPECT_EQ(face.draws("いろは"), c.kana);
            EXPECT_TRUE(face.draws("The quick brown fox"));
        }
    }
    // Copied out, because the facts it comes from last only for this statement. With no face, at()
    // throws and the test fails.
    const qm::FontFace japanese = qm::read_font_facts(qmtest::kJapaneseFont).faces.at(0);
    EXPECT_EQ(japanese.other_family, "IPAGothic");
    EXPECT_GT(count_of(japanese, "漢字"), 6000u);
    EXPECT_EQ(qm::read_font_facts(dir / "bold.woff2").faces.at(0).characters,
              qm::read_font_facts(qmtest::kLatinBoldFont).faces.at(0).characters)
        << "WOFF2 read whole";
}

TEST_F(FontFacts, AFileThatIsNoFontHasNoFaces) {
    const std::string font = qmtest::file_bytes(qmtest::kLatinFont);
    write_file(dir / "text.ttf", "not a font at all\n");
    // Begins with a real font's bytes but ends long before its data does, so a plausible start
    // must not be enough to give a face.
    write_file(dir / "cut.ttf", font.substr(0, 2000));
    write_file(dir / "empty.otf", "");
    // "missing.ttf" is never written: a file that cannot be opened gives no faces, just like a
    // damaged one.
    for (const char* name : {"text.ttf", "cut.ttf", "empty.otf", "missing.ttf"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(qm::read_font_facts(dir / name).faces.empty());
    }
}

// A collection's face, cut out, is the font it was made of, table for table.
TEST_F(FontFacts, ACollectionsFacesAreCutOutOneByOne) {
    const std::string collection =
        qmtest::font_collection({qmtest::kLatinFont, qmtest::kJapaneseFont});
    // Faces count from 0, so this is the Japanese font, the second one put in.
    const auto second = qm::collection_face(collection, 1);
    ASSERT_TRUE(second);
    // The facts are read from a path, so the cut-out bytes have to be written to a file first.
    write_file(dir / "face.ttf", *second);
    const qm::FontFacts facts = qm::read_font_facts(dir / "face.ttf");
    ASSERT_EQ(facts.faces.size(), 1u);
    EXPECT_EQ(facts.faces[0].family, "IPAゴシック");
    // Equal characters show that the face's tables can still be found after the cut. A collection
    // places tables by their distance from the start of the whole file, which no longer holds in a
    // file of one face.
    EXPECT_EQ(facts.faces[0].characters,
              qm::read_font_facts(qmtest::kJapaneseFont).faces.at(0).characters);

    EXPECT_FALSE(qm::collection_face(collection, 2)) << "no third face";
    EXPECT_FALSE(qm::collection_face(qmtest::file_bytes(qmtest::kLatinFont), 0)) << "no collection";
    EXPECT_FALSE(qm::collection_face(collection.substr(0, 40), 0)) << "its directory cut off";
    EXPECT_FALSE(qm::collection_face(collection.substr(0, collection.size() / 2), 1))
        << "its tables cut off";
}

TEST(FontPage, DrawsEachFaceFromItsGrantedAddressAndNothingElse) {
    qm::FontInput font;
    // The angle brackets here and in the family name would be read as markup if the page did not
    // escape them.
    font.path = "/fonts/a<b>.ttc";
    font.size = 2048;
    font.faces_address = qm::font_faces_address("00ff");
    qm::FontFace face;
    face.family = "Fam<ily>";
    face.style = "Bold";
    // The printable ASCII characters from space to tilde, 95 in all. With nothing Japanese among
    // them, the page has to show its sentence about lacking Japanese characters.
    for (char32_t c = U' '; c < 0x7f; ++c) face.characters.push_back(c);
    // The same face twice, so the two font rules can differ only by the index in their addresses.
    font.facts.faces = {face, face};
    font.facts.container = "TrueType Collection";
    const std::string page = qm::font_page(font);
    // The policy refuses everything by default, then allows fonts from this token's address alone
    // and styles written in the page, which its font rules need.
    EXPECT_NE(page.find("content=\"default-src 'none'; font-src quillmere-font://00ff/; "
                        "style-src 'unsafe-inline'\""),
              std::string::npos);
    EXPECT_NE(page.find("src: url(\"quillmere-font://00ff/0\")"), std::string::npos);
    EXPECT_NE(page.find("src: url(\"quillmere-font://00ff/1\")"), std::string::npos);
    EXPECT_NE(page.find("<h1>Fam&lt;ily&gt;</h1>"), std::string::npos);
    EXPECT_NE(page.find("<title>a&lt;b&gt;.ttc</title>"), std::string::npos);
    EXPECT_NE(page.find("この書体には日本語の文字がありません。"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);

    // The address and container stay set, so it is the lack of faces alone that must turn the page
    // into the damaged notice and drop the font permission.
    font.facts.faces.clear();
    const std::string damaged = qm::font_page(font);
    EXPECT_NE(
        damaged.find("このフォントファイルは壊れているか、フォントではないため読み取れません。"),
        std::string::npos);
    EXPECT_EQ(damaged.find("font-src"), std::string::npos) << "a damaged font loads nothing";
}

TEST(FontPage, AFaceAddressNamesItsIndexAfterTheToken) {
    EXPECT_EQ(qm::font_face_index("quillmere-font://00ff/0"), 0u);
    EXPECT_EQ(qm::font_face_index("quillmere-font://00ff/12"), 12u);
    // In turn: no index, no slash either, a letter after the digit, a path that climbs, another
    // scheme, and a number of five digits. The whole rest of the address has to be a short number,
    // not just its start.
    for (const char* other :
         {"quillmere-font://00ff/", "quillmere-font://00ff", "quillmere-font://00ff/1x",
          "quillmere-font://00ff/../0", "quillmere-text://00ff/0", "quillmere-font://00ff/12345"})
        EXPECT_FALSE(qm::font_face_index(other)) << other;
}

}  // namespace
