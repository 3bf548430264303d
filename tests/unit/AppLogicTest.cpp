/*
 * Tests decisions made around program start and error display, mostly without any window. One
 * group turns exceptions into a report that is either quiet or meant for a box, another picks the
 * start location from argument, remembered path, Documents and home, using real files in a
 * temporary folder. The last group covers the message language; its second test starts this same
 * program again as a child, because locale and environment belong to the whole process.
 */
#include "base/Errors.h"
#include "base/GHandles.h"
#include "ini/IniFile.h"
#include "mainwindow/ErrorReport.h"
#include "mainwindow/MessageLanguage.h"
#include "mainwindow/StartLocation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <libintl.h>
#include <memory>
#include <typeinfo>
#include <unistd.h>

namespace {

const std::string kPrefix = qm::kInternalErrorPrefix;

// Stores an E without throwing it here. The exact type is kept, which matters because the tests
// expect different treatment for different types.
template <class E>
std::exception_ptr Error(const char* message) {
    return std::make_exception_ptr(E(message));
}

TEST(ErrorReport, QuietKindsGoToTheStatusBar) {
    // std::bad_cast has no constructor that takes a message, so it is wrapped directly instead of
    // through Error.
    for (auto error : {Error<qm::AccessViolationError>("a"), Error<qm::ConvertError>("a"),
                       Error<qm::InvalidCastError>("a"), Error<qm::ListIndexError>("a"),
                       Error<qm::InvalidOperationError>("a"), Error<std::invalid_argument>("a"),
                       Error<std::out_of_range>("a"), std::make_exception_ptr(std::bad_cast())}) {
        qm::ErrorReport report = qm::describe_error(error);
        EXPECT_TRUE(report.quiet) << qm::error_message(error);
    }
    qm::ErrorReport report = qm::describe_error(Error<qm::ConvertError>("'x' is not a number"));
    EXPECT_EQ(report.text, kPrefix + "('x' is not a number)");
    // An empty message still gets its parentheses.
    EXPECT_EQ(qm::describe_error(Error<qm::ListIndexError>("")).text, kPrefix + "()");
}

TEST(ErrorReport, OtherErrorsGoToTheBoxWithTheClosingPeriodRule) {
    // The expected texts show the rule: a period is added after a letter, a digit or Japanese
    // text, but not after a period, a closing parenthesis or an empty message. "code 7" becomes
    // "code 7." while "f(x)" stays as it is. A carriage return separates the prefix from the
    // message.
    struct Case {
        std::exception_ptr error;
        std::string text;
    } cases[] = {
        {Error<std::runtime_error>("disk error"), kPrefix + "\rdisk error."},
        {Error<std::runtime_error>("done."), kPrefix + "\rdone."},
        {Error<std::runtime_error>("f(x)"), kPrefix + "\rf(x)"},
        {Error<std::runtime_error>("code 7"), kPrefix + "\rcode 7."},
        {Error<std::runtime_error>(""), kPrefix + "\r"},
        {Error<qm::IniFileError>("/x/Quillmere.ini に書き込めません"),
         kPrefix + "\r/x/Quillmere.ini に書き込めません."},
        {Error<qm::InvalidPathError>("/gone"), kPrefix + "\r/gone."},
    };
    for (const Case& c : cases) {
        qm::ErrorReport report = qm::describe_error(c.error);
        EXPECT_FALSE(report.quiet);
        EXPECT_EQ(report.text, c.text);
    }
}

// Each test gets a fresh folder holding one subfolder and one page. `dir` must stay declared
// before `folder` and `file`, since members are initialised in that order and both paths are built
// from it.
class StartLocationTest : public ::testing::Test {
protected:
    qmtest::TempDir dir;
    std::string folder = dir / "folder";
    std::string file = dir / "page.htm";
    void SetUp() override {
        mkdir(folder.c_str(), 0755);
        qmtest::write_file(file, "<p>x</p>");
    }
    qm::StartLocation resolve(std::vector<std::string> args, const std::string& remembered,
                              const std::string& documents = "/tmp", const std::string& home = "") {
        // Documents is passed as a function. It refers to this call's parameter, so it must not be
        // called after resolve has returned.
        return qm::resolve_start_location(
            args, remembered, [&] { return documents; }, home);
    }
};

// An argument that is empty, "-" or missing on disk falls through to the remembered path, and an
// empty remembered path falls through to Documents. A second argument is not tried even when it
// exists.
TEST_F(StartLocationTest, ChoosesArgumentThenRememberedThenDocumentsThenRoot) {
    struct Case {
        std::vector<std::string> args;
        std::string remembered, documents, path;
        bool is_file;
    } cases[] = {
        {{folder}, "/usr", "/tmp", folder, false},
        {{file}, "/usr", "/tmp", file, true},
        {{dir / "missing"}, "/usr", "/tmp", "/usr", false},
        {{""}, "", "/tmp", "/tmp", false},
        {{"-"}, "", "/tmp", "/tmp", false},
        {{dir / "missing", folder}, "", "/tmp", "/tmp", false},  // only the first counts
        {{}, "", "/tmp", "/tmp", false},
        {{}, "", "", "/", false},
        {{}, "", dir / "no-such-documents", "/", false},
    };
    for (const Case& c : cases) {
        // The home folder given here does not exist, so the rows without a usable Documents folder
        // reach the root instead of stopping at home.
        qm::StartLocation start = resolve(c.args, c.remembered, c.documents, dir / "no-home");
        EXPECT_EQ(start.path, c.path);
        EXPECT_EQ(start.is_file, c.is_file) << c.path;
    }
}

// Without a Documents folder, the home folder; without that either, the root.
TEST_F(StartLocationTest, WithoutDocumentsTheHomeFolderThenRoot) {
    const std::string missing = dir / "missing";
    EXPECT_EQ(resolve({}, "", "", folder).path, folder);
    EXPECT_EQ(resolve({}, "", missing, folder).path, folder);
    EXPECT_EQ(resolve({}, "", "/tmp", folder).path, "/tmp") << "Documents comes first";
    EXPECT_EQ(resolve({}, "", missing, missing).path, "/");
    EXPECT_EQ(resolve({}, "", "", "").path, "/");
}

TEST_F(StartLocationTest, RelativeArgumentIsTestedAgainstTheCurrentDirectoryAndKeptAsWritten) {
    // With a null buffer getcwd allocates the result itself, hence the free below.
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    qm::StartLocation start = resolve({"page.htm"}, "");
    qm::StartLocation folderStart = resolve({"folder"}, "");
    // The working directory is shared by the whole process, so it is restored before the checks,
    // and before the fixture deletes the folder the process stands in.
    ASSERT_EQ(chdir(old), 0);
    free(old);
    EXPECT_EQ(start.path, "page.htm");
    EXPECT_TRUE(start.is_file);
    EXPECT_EQ(folderStart.path, "folder");
    EXPECT_FALSE(folderStart.is_file);
}

TEST(MessageLanguage, JapaneseComesFirstInTheLanguageList) {
    // "ja" is put in front unless the list already starts with Japanese, with or without a
    // country. "jam" merely begins with the same letters, so it becomes "ja:jam". An empty list
    // gives "ja" with no stray colon.
    const std::pair<const char*, const char*> cases[] = {
        {"", "ja"},         {"en", "ja:en"},    {"de:en", "ja:de:en"}, {"ja", "ja"},
        {"ja:en", "ja:en"}, {"ja_JP", "ja_JP"}, {"jam", "ja:jam"},
    };
    for (auto [current, expected] : cases)
        EXPECT_EQ(qm::language_list_with_japanese(current), expected) << current;
}

// In a process of its own, as the program starts: the toolkit's translations come in Japanese
// under a C locale, while numbers and dates keep the user's rules.
TEST(MessageLanguage, TheToolkitSpeaksJapaneseAndNumbersAndDatesAreLeftAlone) {
    // The variable tells the two roles apart: without it this is the parent, which starts the
    // child and returns; with it this is the child, which does the real checks. It also keeps the
    // child from starting another one.
    if (!g_getenv("QM_MESSAGE_LANGUAGE_CHILD")) {
        const std::string self = qm::GCharPtr(g_file_read_link("/proc/self/exe", nullptr)).get();
        // The filter must match this test's suite and name exactly. After a rename the child would
        // no longer run these checks.
        const std::string filter =
            "--gtest_filter=MessageLanguage.TheToolkitSpeaksJapaneseAndNumbersAndDatesAreLeftAlone";
        const char* argv[] = {self.c_str(), filter.c_str(), nullptr};
        std::unique_ptr<gchar*, decltype(&g_strfreev)> env(g_get_environ(), g_strfreev);
        // g_environ_setenv and g_environ_unsetenv consume the array they are given and may return
        // a different one, so ownership is released to each call and taken back from its result.
        env.reset(g_environ_setenv(env.release(), "QM_MESSAGE_LANGUAGE_CHILD", "1", TRUE));
        // LC_ALL overrides the other locale variables, and LANGUAGE is removed so that the
        // caller's own preference cannot decide the result.
        env.reset(g_environ_setenv(env.release(), "LC_ALL", "C", TRUE));
        env.reset(g_environ_unsetenv(env.release(), "LANGUAGE"));
        qm::GCharPtr out, err;
        int status = 0;
        ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), env.get(), G_SPAWN_DEFAULT,
                                 nullptr, nullptr, qm::out_ptr(out), qm::out_ptr(err), &status,
                                 nullptr));
        // A failed check in the child shows up here as a non-zero exit status; its output is added
        // so that the reason can be read.
        EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << out.get() << err.get();
        return;
    }
    qm::use_japanese_messages();
    // Under a C locale gettext could convert the text to another character set, so UTF-8 is
    // requested to match the literal below.
    bind_textdomain_codeset("gtk30", "UTF-8");
    EXPECT_STREQ(g_dgettext("gtk30", "_Cancel"), "キャンセル(_C)")
        << "is the GTK translation (libgtk-3-common) installed?";
    // A null locale asks for the current setting without changing it.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_COLLATE, nullptr), "C");
}

}  // namespace
