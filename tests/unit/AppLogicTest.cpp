#include "base/Errors.h"
#include "ini/IniFile.h"
#include "mainwindow/ErrorReport.h"
#include "mainwindow/StartLocation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <unistd.h>

namespace {

const std::string kPrefix = qm::kInternalErrorPrefix;

template <class E>
std::exception_ptr Error(const char* message) {
    return std::make_exception_ptr(E(message));
}

TEST(ErrorReport, QuietKindsGoToTheStatusBar) {
    for (auto error : {Error<qm::AccessViolationError>("a"), Error<qm::ConvertError>("a"),
                       Error<qm::InvalidCastError>("a"), Error<qm::ListIndexError>("a"),
                       Error<qm::InvalidOperationError>("a"), Error<std::invalid_argument>("a"),
                       Error<std::out_of_range>("a"), std::make_exception_ptr(std::bad_cast())}) {
        qm::ErrorReport report = qm::describe_error(error);
        EXPECT_TRUE(report.quiet) << qm::error_message(error);
    }
    qm::ErrorReport report = qm::describe_error(Error<qm::ConvertError>("'x' is not a number"));
    EXPECT_EQ(report.text, kPrefix + "('x' is not a number)");
    EXPECT_EQ(qm::describe_error(Error<qm::ListIndexError>("")).text, kPrefix + "()");
}

TEST(ErrorReport, OtherErrorsGoToTheBoxWithTheClosingPeriodRule) {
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
                              const std::string& documents = "/tmp") {
        return qm::resolve_start_location(args, remembered, [&] { return documents; });
    }
};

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
        qm::StartLocation start = resolve(c.args, c.remembered, c.documents);
        EXPECT_EQ(start.path, c.path);
        EXPECT_EQ(start.is_file, c.is_file) << c.path;
    }
}

TEST_F(StartLocationTest, RelativeArgumentIsTestedAgainstTheCurrentDirectoryAndKeptAsWritten) {
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    qm::StartLocation start = resolve({"page.htm"}, "");
    qm::StartLocation folderStart = resolve({"folder"}, "");
    ASSERT_EQ(chdir(old), 0);
    free(old);
    EXPECT_EQ(start.path, "page.htm");
    EXPECT_TRUE(start.is_file);
    EXPECT_EQ(folderStart.path, "folder");
    EXPECT_FALSE(folderStart.is_file);
}

}  // namespace
