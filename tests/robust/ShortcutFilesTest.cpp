// Internet-shortcut files that are binary, huge, without sections, with a very long address or
// with one that would run script: the preview follows a web or file address and otherwise
// shows the shortcut file itself, as it does for one too large to be a shortcut.
#include "RobustFixture.h"

#include <random>

using namespace qmtest;
using namespace std::string_literals;

namespace {

constexpr const char* kOwnPath = "";  // the preview loads the shortcut file itself

struct ShortcutCase {
    const char* name;
    std::string content;
    std::string followed;  // the address loaded, or kOwnPath
};

// The seed is fixed, so each run gets the same bytes. The s suffix keeps the leading zero byte: a
// plain literal would end there and give an empty string. The result is 13 bytes of prefix, a
// section name among them, and 4096 random ones.
std::string binary() {
    std::mt19937 random(11);
    std::string bytes(4096, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return "\x00\x01\xFF[DEFAULT]\r"s + bytes;
}

// Filler lines are 101 bytes each, so the loop stops after 99010 of them, at 10,000,010 bytes,
// with the tail coming on top. Reserving first spares the loop repeated regrowth.
std::string ten_megabytes(const std::string& tail) {
    std::string text;
    text.reserve(10'500'000);
    while (text.size() < 10'000'000) text += std::string(99, 'x') + "\r\n";
    return text + tail;
}

// 19 bytes of scheme and host plus 2981 letters make exactly 3000. It has to be defined above the
// case table, which reads it while the globals of this file are initialised in order.
const std::string kLongAddress = "http://example.com/" + std::string(2981, 'a');

// The expected address may differ from the one written: the 3000-byte one is cut to its first 2047
// bytes, and the blanks around the https one are dropped. Without a section line, neither key
// counts.
const ShortcutCase kCases[] = {
    {"Binary", binary(), kOwnPath},
    {"Empty", "", kOwnPath},
    // Far beyond the size of any shortcut: the file itself, not read whole.
    {"TenMegabytesWithTheAddressFirst",
     "[DEFAULT]\r\nBASEURL=http://example.com/near\r\n" + ten_megabytes(""), kOwnPath},
    {"TenMegabytesWithTheAddressLast",
     ten_megabytes("[DEFAULT]\r\nBASEURL=http://example.com/far\r\n"), kOwnPath},
    {"TenMegabytesOfNothing", ten_megabytes(""), kOwnPath},
    {"WithoutSections", "BASEURL=http://example.com/\r\nURL=http://example.com/\r\n", kOwnPath},
    {"BaseUrlOf3000Bytes", "[DEFAULT]\r\nBASEURL=" + kLongAddress + "\r\n",
     kLongAddress.substr(0, 2047)},
    {"JavaScript", "[DEFAULT]\r\nBASEURL=javascript:alert(1)\r\n", kOwnPath},
    {"JavaScriptInCapitals", "[DEFAULT]\r\nBASEURL=JavaScript:alert(1)\r\n", kOwnPath},
    {"JavaScriptSplitByATab", "[DEFAULT]\r\nBASEURL=java\tscript:alert(1)\r\n", kOwnPath},
    {"JavaScriptAfterAControlCharacter", "[DEFAULT]\r\nBASEURL=\x01javascript:alert(1)\r\n",
     kOwnPath},
    {"DataAddress", "[DEFAULT]\r\nBASEURL=data:text/html,<script>alert(1)</script>\r\n", kOwnPath},
    {"WebAddress", "[DEFAULT]\r\nBASEURL=  https://example.com/ok  \r\n", "https://example.com/ok"},
};

class ShortcutFiles : public RobustTest, public ::testing::WithParamInterface<ShortcutCase> {
protected:
    void preview(const std::string& file) {
        WindowOptions options;
        options.args = {dir.path()};
        qm::MainWindow& f = start(options);
        ASSERT_TRUE(wait_list_loaded());
        browser().set_has_document(true);
        browser().clear_calls();
        f.folder_panes().open_location(file);
        ASSERT_TRUE(wait_list_loaded());
        // The file is chosen once the list has read it, a moment after its rows.
        ASSERT_TRUE(run_until([&] { return selected_item() == file; })) << selected_item();
    }
    std::vector<std::string> navigations() { return browser().navigations(); }
};

TEST_P(ShortcutFiles, FollowsOnlyWebAndFileAddresses) {
    const ShortcutCase& c = GetParam();
    const std::string file = dir / (std::string(c.name) + ".URL");
    write_file(file, c.content);
    preview(file);
    // The table is built before the test's folder exists and so cannot hold the file's full path;
    // it is filled in here.
    const std::string expected = c.followed.empty() ? file : c.followed;
    EXPECT_EQ(navigations(), std::vector<std::string>{expected});
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, ShortcutFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ShortcutCase>& test) {
                             // The name becomes part of the test's name, so it must be unique and
                             // made of letters and digits. It also names the shortcut file.
                             return std::string(test.param.name);
                         });

using UnreadableShortcut = RobustTest;

TEST_F(UnreadableShortcut, APipeOrADeviceIsShownItselfWithoutWaiting) {
    ASSERT_EQ(::mkfifo((dir / "pipe.url").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir / "zero.url").c_str()), 0);
    WindowOptions options;
    options.args = {dir.path()};
    start(options);
    ASSERT_TRUE(wait_list_loaded());
    browser().set_has_document(true);
    // Neither is a file to the existence test, so each is chosen by hand in the list.
    ASSERT_EQ(window->folder_panes().list().row_count(), 2);
    for (int row : {0, 1}) {
        browser().clear_calls();
        window->folder_panes().list().select_row(row);
        EXPECT_EQ(browser().navigations(),
                  std::vector<std::string>{window->folder_panes().list().item_path(row)});
    }
}

TEST_F(UnreadableShortcut, ShowsTheFileItself) {
    const std::string file = dir / "locked.url";
    write_file(file, "[DEFAULT]\r\nBASEURL=http://example.com/\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0000), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    AsNobody nobody;
    if (!nobody.active()) GTEST_SKIP() << AsNobody::skip_reason();
    WindowOptions options;
    options.args = {file};
    start(options);
    ASSERT_TRUE(wait_list_loaded());
    // The file is chosen once the list has read it, a moment after its rows.
    ASSERT_TRUE(run_until([&] { return selected_item() == file; })) << selected_item();
    browser().set_has_document(true);
    window->folder_panes().list().clear_selection();
    window->folder_panes().list().select_row(0);
    EXPECT_EQ(browser().navigations(), (std::vector<std::string>{"about:blank", file}));
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
