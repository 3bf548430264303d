// The program's words for failures, on errors that GIO itself raises for each cause, so that a
// code GIO reports differently from what its name suggests is caught here.
#include "base/ErrorText.h"
#include "base/GHandles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace {

// One way to make GIO or GLib fail, with the words expected for it. `name` becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct FailureCase {
    const char* name;
    // Makes GIO fail in `dir` and gives its error.
    std::function<GError*(const std::string& dir)> fail;
    const char* cause;
};

// GoogleTest finds this by the argument's type and uses it to print the parameter; without it the
// bytes of the struct would be shown.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// The caller owns the reference returned and has to adopt it.
GFile* file_at(const std::string& path) { return g_file_new_for_path(path.c_str()); }

// Gives the error to the caller, who must free it, or null if the query succeeded. The file and
// any info are released on return.
GError* query(const std::string& path) {
    GError* error = nullptr;
    qm::GObjectRef<GFile> file = qm::GObjectRef<GFile>::adopt(file_at(path));
    qm::GObjectRef<GFileInfo> info = qm::GObjectRef<GFileInfo>::adopt(g_file_query_info(
        file.get(), G_FILE_ATTRIBUTE_STANDARD_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, &error));
    return error;
}

// Only the last part of the path changes: `name` is a bare name in the same folder.
GError* rename_to(const std::string& path, const char* name) {
    GError* error = nullptr;
    auto file = qm::GObjectRef<GFile>::adopt(file_at(path));
    auto renamed =
        qm::GObjectRef<GFile>::adopt(g_file_set_display_name(file.get(), name, nullptr, &error));
    return error;
}

GError* enumerate(const std::string& path) {
    GError* error = nullptr;
    auto file = qm::GObjectRef<GFile>::adopt(file_at(path));
    auto children = qm::GObjectRef<GFileEnumerator>::adopt(g_file_enumerate_children(
        file.get(), G_FILE_ATTRIBUTE_STANDARD_NAME, G_FILE_QUERY_INFO_NONE, nullptr, &error));
    return error;
}

const FailureCase kFailures[] = {
    {"NotFound", [](const std::string& dir) { return query(dir + "/gone"); },
     "ファイルまたはフォルダが見つかりません"},
    {"TooManyLinks",
     [](const std::string& dir) {
         // The two links point at each other, so opening either can never reach a file. The
         // targets are relative and resolve within the test's own folder.
         symlink("b", (dir + "/a").c_str());
         symlink("a", (dir + "/b").c_str());
         GError* error = nullptr;
         auto file = qm::GObjectRef<GFile>::adopt(file_at(dir + "/a"));
         auto stream =
             qm::GObjectRef<GFileInputStream>::adopt(g_file_read(file.get(), nullptr, &error));
         return error;
     },
     "シンボリックリンクの段数が多すぎます"},
    {"Exists",
     [](const std::string& dir) {
         qmtest::write_file(dir + "/one", "");
         qmtest::write_file(dir + "/two", "");
         // Both files exist, so the new name is already taken.
         return rename_to(dir + "/one", "two");
     },
     "同じ名前のファイルまたはフォルダが既にあります"},
    {"NotAFolder",
     [](const std::string& dir) {
         qmtest::write_file(dir + "/plain", "");
         return enumerate(dir + "/plain");
     },
     "フォルダではありません"},
    {"UnsupportedAddress",
     [](const std::string&) {
         GError* error = nullptr;
         // Making a GFile from an address does not fail even for an unknown scheme; the error
         // comes with the first operation on it.
         auto file = qm::GObjectRef<GFile>::adopt(g_file_new_for_uri("nosuchscheme://host/x"));
         auto info = qm::GObjectRef<GFileInfo>::adopt(g_file_query_info(
             file.get(), G_FILE_ATTRIBUTE_STANDARD_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, &error));
         return error;
     },
     "このアドレスまたは操作には対応していません"},
    {"GLibFileError",
     [](const std::string& dir) {
         // This function reports in GLib's file error domain, not GIO's, so the same cause has to
         // be recognised under another domain and code.
         GError* error = nullptr;
         gchar* contents = nullptr;
         g_file_get_contents((dir + "/gone").c_str(), &contents, nullptr, &error);
         // On failure the contents stay null, which g_free() accepts.
         g_free(contents);
         return error;
     },
     "ファイルまたはフォルダが見つかりません"},
};

class ErrorCause : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ErrorCause, WordsWhatGioReports) {
    qmtest::TempDir dir;
    qm::GErrorPtr error(GetParam().fail(dir.path()));
    // The checks below dereference the error, so the test must stop here if there is none.
    ASSERT_TRUE(error) << "GIO did not fail";
    EXPECT_EQ(qm::error_cause(error->domain, error->code), GetParam().cause) << error->message;
    // The system's own words stay, as the detail.
    EXPECT_EQ(qm::error_line(error->domain, error->code, error->message),
              std::string(GetParam().cause) + " (" + error->message + ")");
    // The same two parts are laid out in two ways: on one line with the system's text in brackets,
    // or on two with the text after a label.
    EXPECT_EQ(qm::error_lines(error->domain, error->code, error->message),
              std::string(GetParam().cause) + "\n詳細: " + error->message);
}

// The last argument names each instance after its case, as in
// "Gio/ErrorCause.WordsWhatGioReports/NotFound", instead of by its index.
INSTANTIATE_TEST_SUITE_P(Gio, ErrorCause, ::testing::ValuesIn(kFailures),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ErrorCause, ErrnoValuesOfTheCommonCauses) {
    EXPECT_EQ(qm::errno_cause(ENOENT), "ファイルまたはフォルダが見つかりません");
    EXPECT_EQ(qm::errno_cause(EACCES), "アクセスが拒否されました");
    EXPECT_EQ(qm::errno_cause(ELOOP), "シンボリックリンクの段数が多すぎます");
    EXPECT_EQ(qm::errno_cause(EEXIST), "同じ名前のファイルまたはフォルダが既にあります");
    EXPECT_EQ(qm::errno_cause(ENOTDIR), "フォルダではありません");
    EXPECT_EQ(qm::errno_cause(ENOSPC), "ディスクの空き容量が足りません");
    // A used-up quota gets the same words as a full disk.
    EXPECT_EQ(qm::errno_cause(EDQUOT), "ディスクの空き容量が足りません");
}

TEST(ErrorCause, AnUncommonErrorKeepsTheSystemsText) {
    // An empty cause means that there are no words for this code. The two functions below then
    // give the system's text alone, without brackets or label.
    EXPECT_EQ(qm::error_cause(G_IO_ERROR, G_IO_ERROR_BUSY), "");
    EXPECT_EQ(qm::error_line(G_IO_ERROR, G_IO_ERROR_BUSY, "Device busy"), "Device busy");
    EXPECT_EQ(qm::error_lines(G_IO_ERROR, G_IO_ERROR_BUSY, "Device busy"), "Device busy");
    // Codes have a meaning only within their domain: 0 is "not found" for the resolver but
    // "exists" among GLib's file errors. The domain must therefore be looked at before the code.
    EXPECT_EQ(qm::error_cause(G_RESOLVER_ERROR, 0), "") << "codes of other domains mean otherwise";
}

}  // namespace
