/*
 * Checks how the program's arguments become a plan before a window opens: which windows to open
 * and at what location, and one message naming what was not found. Paths are looked up on disk, so
 * the tests make real files in a temporary folder. Separate tests cover the folder that relative
 * paths are taken in, the shortened text for the status line, and the options answered early.
 */
#include "app/CommandLine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using qm::WindowLocation;
using qmtest::TempDir;

// Each argument that names something gets a window; the rest are told in the first one.
TEST(command_line, EachLocationGetsAWindowAndTheMissingOnesAreTold) {
    TempDir dir;
    qmtest::write_file(dir / "README.md", "# readme");
    const std::string folder = dir.path();
    const std::string file = dir / "README.md";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<WindowLocation> windows;
        std::string message;
    };
    // No usable argument still plans one window with an empty location, which also carries the
    // message. In "file uri escaped", %52 is "R", so the name resolves to README.md. A remote
    // address goes into the second field, and the missing ones are quoted as typed and joined in
    // their order.
    const std::vector<Case> cases = {
        {"none", {}, {{}}, ""},
        {"empty argument", {""}, {{}}, ""},
        {"folder", {folder}, {{folder, ""}}, ""},
        {"file uri", {"file://" + file}, {{file, ""}}, ""},
        {"file uri escaped", {"file://" + folder + "/%52EADME.md"}, {{file, ""}}, ""},
        {"two locations", {folder, "file://" + file}, {{folder, ""}, {file, ""}}, ""},
        {"remote address", {"sftp://host/srv"}, {{"", "sftp://host/srv"}}, ""},
        {"missing path", {folder + "/gone"}, {{}}, "「" + folder + "/gone」は見つかりません。"},
        {"missing file uri", {"file:///no/such"}, {{}}, "「file:///no/such」は見つかりません。"},
        {"found and missing",
         {"nothing-here", file, "-"},
         {{file, ""}},
         "「nothing-here」、「-」は見つかりません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qm::WindowPlan plan = qm::plan_windows(c.args, "");
        EXPECT_EQ(plan.windows, c.windows);
        EXPECT_EQ(plan.message, c.message);
    }
}

// A second start hands over its arguments with its own folder: a relative path is taken there.
TEST(command_line, RelativePathsOfAnotherStartAreTakenInItsFolder) {
    TempDir dir;
    qmtest::write_file(dir / "page.html", "<p>");
    EXPECT_EQ(qm::plan_windows({"page.html"}, dir.path()).windows,
              (std::vector<WindowLocation>{{dir / "page.html", ""}}));
    // The path is already absolute, so the other folder must not be put in front of it.
    EXPECT_EQ(qm::plan_windows({dir / "page.html"}, "/elsewhere").windows,
              (std::vector<WindowLocation>{{dir / "page.html", ""}}));
}

TEST(command_line, LocationsAreShownReadableAndCut) {
    // The byte that is not UTF-8 becomes U+FFFD, three bytes long, so the result is valid text to
    // display.
    EXPECT_EQ(qm::location_for_status("/tmp/caf\xe9"), "/tmp/caf\xef\xbf\xbd");
    const std::string shown = qm::location_for_status(std::string(10000, 'q'));
    // The cut leaves 120 characters, and the ellipsis comes on top of them.
    EXPECT_EQ(shown, std::string(120, 'q') + "…");
}

TEST(command_line, HelpAndVersionAreAnsweredBeforeAnyWindow) {
    using qm::EarlyAnswer;
    EXPECT_EQ(qm::early_answer({}), EarlyAnswer::none);
    EXPECT_EQ(qm::early_answer({"/tmp", "--help"}), EarlyAnswer::help);
    EXPECT_EQ(qm::early_answer({"-h"}), EarlyAnswer::help);
    // The first option given wins.
    EXPECT_EQ(qm::early_answer({"--version", "--help"}), EarlyAnswer::version);
    EXPECT_EQ(qm::early_answer({"--", "--help"}), EarlyAnswer::none) << "after -- a location";
    // Options must match whole: "--helpful" is not taken for "--help", and a single "-" does not
    // end the options as "--" does.
    EXPECT_EQ(qm::early_answer({"-", "--helpful"}), EarlyAnswer::none);
}
