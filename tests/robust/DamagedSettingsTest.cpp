// Settings files that are damaged, odd or out of reach: start-up falls back where it must, the
// next close writes a file that reads back as written, and no readable favourite is lost.
#include "RobustFixture.h"

#include "favorites/FavoritesStore.h"
#include "ini/IniFile.h"

#include <random>

using namespace qmtest;
using namespace std::string_literals;

namespace {

// Writes each damaged content of a table to the settings path, starts the window on it and checks
// the bounds and favourites taken from it, then what the close wrote and what a second start makes
// of that. The contents are functions because the folders' paths are known only at run time;
// Expected() puts the same paths into the expected menu. The last three tests put a folder, a pipe
// or an unreadable file at the path instead, and expect a change of favourites to be refused with
// one box.
struct DamagedCase {
    const char* name;
    // The file's bytes; `a` and `b` are two existing folders to use as favourites.
    std::function<std::string(const std::string& a, const std::string& b)> content;
    qm::Bounds bounds;                   // the window as start-up lays it out
    std::vector<std::string> favorites;  // the menu: 'a' and 'b' stand for the folders
};

// Left, top, width and height for a file that exists but lacks the keys; each falls back by
// itself, as in {0, 0, 700, 480}. With no file at all the window is 800 by 600 instead.
const qm::Bounds kTableDefaults{0, 0, 640, 480};

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

const DamagedCase kCases[] = {
    {"GarbageBytes", [](auto&, auto&) { return random_bytes(64 * 1024, 7); }, kTableDefaults, {}},
    {"NulBytes",
     [](auto& a, auto& b) {
         // The s suffix keeps the text after the first NUL, where a plain literal would be cut
         // off. The section name with a NUL inside must not count as the favourites section, and
         // the NULs under key 2 must not hide key 3.
         return "[Window]\r\nHeight=5\0\0\r\nWidth=700\r\n\0\0\0\r\n[Favorites\0Folders]\r\n"s +
                "[FavoritesFolders]\r\n1=" + a + "\r\n" + "2=\0\0\r\n"s + "3=" + b + "\r\n";
     },
     {0, 0, 700, 480},
     {"a", "b"}},
    {"FiveMegabyteLine",
     [](auto& a, auto&) {
         // Each run is 5,242,880 characters long. The Left made of sevens is far beyond an int and
         // is expected to come out as 0.
         return "[Window]\r\nWidth=700\r\n" + std::string(5 << 20, 'x') +
                "\r\nLeft=" + std::string(5 << 20, '7') +
                "\r\n[FavoritesFolders]\r\n1=" + a;  // no line end at all
     },
     {0, 0, 700, 480},
     {"a"}},
    {"ValueOf3000Bytes",
     [](auto& a, auto& b) {
         // Only the first 2047 bytes of a value are read: the width reads as 0.
         return "[Window]\r\nWidth=" + std::string(2990, '0') + "700\r\n[Path]\r\nLast=" + a + "/" +
                std::string(2990, 'p') + "\r\n[FavoritesFolders]\r\n1=" + a + "/" +
                std::string(2990, 'f') + "\r\n2=" + b + "\r\n";
     },
     {0, 0, 1280, 480},
     {"a/fff", "b"}},
    {"DuplicateSectionsAndKeys",
     [](auto& a, auto& b) {
         // The first one wins: Width is 700, not 900, and favourite 1 is a. A repeated section is
         // not read, even in other letter case, so Height stays 480 and the second section's
         // favourite 2 is missing from the menu.
         return "[Window]\r\nWidth=700\r\nWidth=900\r\n[View]\r\nToolBar=0\r\n[WINDOW]\r\nHeight=300\r\n"
                "[FavoritesFolders]\r\n1=" +
                a + "\r\n1=" + b + "\r\n[FavoritesFolders]\r\n2=" + b + "\r\n";
     },
     {0, 0, 700, 480},
     {"a"}},
    {"CarriageReturnsOnly",
     [](auto& a, auto& b) {
         return "[Window]\rHeight=500\rWidth=700\rLeft=20\r[FavoritesFolders]\r1=" + a +
                "\r2=" + b + "\r";
     },
     {20, 0, 700, 500},
     {"a", "b"}},
};

class DamagedSettings : public RobustTest, public ::testing::WithParamInterface<DamagedCase> {
protected:
    std::string a = dir / "a", b = dir / "b";

    void SetUp() override {
        RobustTest::SetUp();
        std::filesystem::create_directory(a);
        std::filesystem::create_directory(b);
    }
    // The favourites of a case, with 'a' and 'b' put for the folders; "a/fff" stands for the
    // part of a 3000-byte value that a read gives back.
    std::vector<std::string> Expected(const std::vector<std::string>& names) const {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            // The read limit covers the whole value, folder included: with a limit of 2047 and a
            // folder path of 30 characters, 2016 of the 2990 letters remain.
            if (name == "a/fff")
                paths.push_back(
                    (a + "/" + std::string(2990, 'f')).substr(0, qm::kIniMaxValueBytes));
            else
                paths.push_back(name == "a" ? a : b);
        }
        return paths;
    }
    // Every line of the favourites sections, as it stands in the file.
    static std::vector<std::string> favorite_lines(const std::string& text) {
        std::vector<std::string> lines;
        bool inside = false;
        std::size_t start = 0;
        while (start < text.size()) {
            // Either character ends a line, so CR-only files split too; CRLF yields an extra empty
            // line, which is skipped below.
            std::size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (line.starts_with("["))
                inside = line == "[FavoritesFolders]";
            else if (inside && !line.empty())
                lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }
};

TEST_P(DamagedSettings, StartUpFallsBackAndTheNextCloseWritesACleanFile) {
    const DamagedCase& c = GetParam();
    const std::string original = c.content(a, b);
    write_file(settings_path(), original);

    qm::MainWindow& f = start();
    EXPECT_EQ(f.placement().normal_bounds(), c.bounds);
    EXPECT_EQ(menu_captions(), Expected(c.favorites));
    f.placement().set_bounds({30, 40, 720, 530});
    // The new size may take effect only after some turns of the main loop, and the close must not
    // come before it.
    EXPECT_TRUE(run_until([&] {
        int width = 0, height = 0;
        f.get_size(width, height);
        return width == 720 && height == 530;
    }));
    close_window();
    // The streamed part is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(temp_files_beside(settings_path()), 0);

    const std::string written = read_file(settings_path());
    const qm::IniFile ini(settings_path());
    EXPECT_EQ(ini.read_string("Window", "Left", ""), "30");
    EXPECT_EQ(ini.read_string("Window", "Top", ""), "40");
    EXPECT_EQ(ini.read_string("Window", "Width", ""), "720");
    EXPECT_EQ(ini.read_string("Window", "Height", ""), "530");
    EXPECT_EQ(ini.read_string("View", "StatusBar", ""), "1");
    // The default "none" tells a missing key from an empty value.
    EXPECT_EQ(ini.read_string("Path", "Last", "none"), f.folder_panes().current_folder());
    EXPECT_EQ(qm::read_favorite_folders(ini), Expected(c.favorites));
    // Lines that give no favourite must survive as well, such as a second 1= or a key with only
    // NULs, and an overlong value must be kept whole, not cut to the read limit.
    for (const std::string& line : favorite_lines(original))
        EXPECT_NE(written.find(line), std::string::npos)
            << "a favourite's line was lost: " << line.substr(0, 80);

    start();
    EXPECT_EQ(window->placement().normal_bounds(), (qm::Bounds{30, 40, 720, 530}));
    EXPECT_EQ(menu_captions(), Expected(c.favorites));
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSettings, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamagedCase>& test) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique.
                             return std::string(test.param.name);
                         });

using UnreachableSettings = RobustTest;

TEST_F(UnreachableSettings, AFolderWhereTheFileShouldBeStaysUntouched) {
    std::filesystem::create_directory(settings_path());
    write_file(settings_path() + "/inside", "kept");

    WindowOptions options;
    options.screen = Gdk::Rectangle(0, 0, 1024, 768);
    // Centred on the screen given above: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84.
    qm::MainWindow& f = start(options);
    EXPECT_EQ(f.placement().normal_bounds(), (qm::Bounds{112, 84, 800, 600}))
        << "laid out as with no file";
    EXPECT_TRUE(menu_captions().empty());
    edit_favorites([&] { editor.append_folder(dir.path()); }, true);
    EXPECT_EQ(boxes, std::vector<std::string>{refused_write_box(settings_path())});
    // Emptied so that the check after the close sees only boxes that the close itself raised.
    boxes.clear();
    close_window();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(std::filesystem::is_directory(settings_path()));
    EXPECT_EQ(read_file(settings_path() + "/inside"), "kept");
    EXPECT_EQ(temp_files_beside(settings_path()), 0);
}

TEST_F(UnreachableSettings, APipeWhereTheFileShouldBeHoldsNothingUp) {
    // A plain blocking open of a pipe for reading waits for a writer, and there is none here, so
    // start-up would hang on it.
    ASSERT_EQ(::mkfifo(settings_path().c_str(), 0644), 0);
    qm::MainWindow& f = start();
    EXPECT_EQ(f.placement().normal_bounds(), (qm::Bounds{240, 212, 800, 600}))
        << "laid out as with no file";
    edit_favorites([&] { editor.append_folder(dir.path()); }, true);
    EXPECT_EQ(boxes, std::vector<std::string>{refused_write_box(settings_path())});
    boxes.clear();
    close_window();
    EXPECT_TRUE(boxes.empty());
    struct stat st {};
    // Checks the type only, as reading the pipe could block; a regular file here would mean the
    // pipe had been replaced.
    ASSERT_EQ(::lstat(settings_path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(UnreachableSettings, AFileThatCannotBeReadIsNeverOverwritten) {
    const std::string original =
        "[Window]\r\nWidth=700\r\n[FavoritesFolders]\r\n1=" + dir.path() + "\r\n";
    write_file(settings_path(), original);
    ASSERT_EQ(::chmod(settings_path().c_str(), 0000), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);  // replacing it would be allowed

    AsNobody nobody;
    // Mode 0000 does not keep root out, so the test means something only under another user.
    if (!nobody.active()) GTEST_SKIP() << AsNobody::skip_reason();
    qm::MainWindow& f = start();
    EXPECT_EQ(f.placement().normal_bounds(), kTableDefaults)
        << "a file is there: the table's defaults";
    EXPECT_TRUE(menu_captions().empty());
    edit_favorites(
        [&] {
            // The editor starts out empty although the file holds a favourite; saving its list
            // would lose that one.
            EXPECT_TRUE(editor.folders().empty());
            editor.append_folder("/tmp");
        },
        true);
    EXPECT_EQ(boxes, std::vector<std::string>{refused_write_box(settings_path())});
    boxes.clear();
    close_window();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(temp_files_beside(settings_path()), 0);

    // Root is needed to read a file of mode 0000; the effective user is then set back to what the
    // nobody object had chosen.
    ASSERT_EQ(::seteuid(0), 0);
    EXPECT_EQ(read_file(settings_path()), original);
    ASSERT_EQ(::seteuid(nobody.uid()), 0);
}

}  // namespace
