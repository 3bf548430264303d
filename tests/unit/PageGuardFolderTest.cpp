// Where the program looks for its page guard, tried on installed trees, copies and build trees
// laid out in a temporary folder.
#include "browser/engine/guard/PageGuardFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kModule = "libquillmere-page-guard.so";

struct LayoutCase {
    const char* name;
    const char* executable;            // under the temporary folder
    std::vector<const char*> modules;  // folders holding the module, under the temporary folder
    const char* expected;              // the folder found, under the temporary folder; "" none
    bool installed_is_absent = false;  // the compiled-in folder names no folder at all
    const char* empty_folder = "";     // a folder made without the module in it
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class PageGuardFolder : public ::testing::TestWithParam<LayoutCase> {};

// The compiled-in folder is "usr/local/lib/quillmere/web-extensions" and the build tree "build"
// under the temporary folder, as a default configuration of the build would name them.
TEST_P(PageGuardFolder, TheFirstFolderHoldingTheModuleWins) {
    const LayoutCase& c = GetParam();
    qmtest::TempDir dir;
    const std::string root = dir.path();
    fs::create_directories(fs::path(root + "/" + c.executable).parent_path());
    qmtest::write_file(root + "/" + c.executable, "");
    if (*c.empty_folder) fs::create_directories(root + "/" + c.empty_folder);
    for (const char* folder : c.modules) {
        fs::create_directories(root + "/" + folder);
        qmtest::write_file(root + "/" + folder + "/" + kModule, "");
    }
    qm::ProgramPlaces places;
    places.executable = root + "/" + c.executable;
    places.multiarch = "x86_64-linux-gnu";
    places.installed_folder =
        c.installed_is_absent ? "" : root + "/usr/local/lib/quillmere/web-extensions";
    places.build_dir = root + "/build";
    places.build_folder = root + "/build/web-extensions";
    const std::string expected = *c.expected ? root + "/" + c.expected : "";
    EXPECT_EQ(qm::find_page_guard_folder(places, kModule), expected);
}

const LayoutCase kLayouts[] = {
    {"PackageUnderUsr",
     "usr/bin/quillmere",
     {"usr/lib/quillmere/web-extensions"},
     "usr/lib/quillmere/web-extensions"},
    {"PackageWithMultiarchFolders",
     "usr/bin/quillmere",
     {"usr/lib/x86_64-linux-gnu/quillmere/web-extensions"},
     "usr/lib/x86_64-linux-gnu/quillmere/web-extensions"},
    {"BesideTheExecutableBeforeTheCompiledInFolder",
     "opt/q/bin/quillmere",
     {"opt/q/lib/quillmere/web-extensions", "usr/local/lib/quillmere/web-extensions"},
     "opt/q/lib/quillmere/web-extensions"},
    {"PlainLibBeforeMultiarch",
     "opt/q/bin/quillmere",
     {"opt/q/lib/x86_64-linux-gnu/quillmere/web-extensions", "opt/q/lib/quillmere/web-extensions"},
     "opt/q/lib/quillmere/web-extensions"},
    {"CompiledInWhenNothingIsBeside",
     "opt/q/bin/quillmere",
     {"usr/local/lib/quillmere/web-extensions"},
     "usr/local/lib/quillmere/web-extensions"},
    {"AnEmptyFolderBesideIsPassedOver",
     "opt/q/bin/quillmere",
     {"usr/local/lib/quillmere/web-extensions"},
     "usr/local/lib/quillmere/web-extensions",
     false,
     "opt/q/lib/quillmere/web-extensions"},
    {"ACopyWithNoModuleFindsNone", "copy/bin/quillmere", {}, ""},
    {"NoneWhenNoFolderIsCompiledIn", "copy/bin/quillmere", {}, "", true},
    {"TheBuildTreesOwnWhileRunFromIt",
     "build/src/app/quillmere",
     {"build/web-extensions", "usr/local/lib/quillmere/web-extensions"},
     "build/web-extensions"},
    {"TheBuildTreeIsNotLookedInFromOutsideIt",
     "elsewhere/bin/quillmere",
     {"build/web-extensions"},
     ""},
    {"AFolderNamedLikeTheBuildTreeIsNotInIt",
     "build-other/quillmere",
     {"build/web-extensions"},
     ""},
    {"TheCompiledInFolderWhenTheBuildTreesIsMissing",
     "build/src/app/quillmere",
     {"usr/local/lib/quillmere/web-extensions"},
     "usr/local/lib/quillmere/web-extensions"},
};

INSTANTIATE_TEST_SUITE_P(Layouts, PageGuardFolder, ::testing::ValuesIn(kLayouts),
                         [](const auto& c) { return std::string(c.param.name); });

// A folder that holds something else of the module's name is no guard.
TEST(PageGuardFolderModule, AFolderInThePlaceOfTheModuleIsNotIt) {
    qmtest::TempDir dir;
    fs::create_directories(dir / "bin");
    qmtest::write_file(dir / "bin/quillmere", "");
    fs::create_directories(dir / ("lib/quillmere/web-extensions/" + std::string(kModule)));
    qm::ProgramPlaces places;
    places.executable = dir / "bin/quillmere";
    EXPECT_EQ(qm::find_page_guard_folder(places, kModule), "");
}

}  // namespace
