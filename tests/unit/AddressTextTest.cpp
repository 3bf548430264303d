// Addresses as shown (decoded where that cannot mislead) and as sent, and the ports the engine
// refuses.
#include "browser/address/RestrictedPort.h"
#include "browser/address/ShownAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct AddressCase {
    const char* name;
    std::string sent;
    std::string shown;
};

// GoogleTest finds this through the argument's type and prints the case's name instead of the
// struct's bytes, so it has to stay in the same namespace as AddressCase.
void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

// An escape is decoded where its bytes form a valid, visible character outside ASCII. Escaped
// ASCII stays, since a bare %2F or %23 would change how the address divides; invisible and
// direction-changing characters stay, as do broken bytes. In the last row %FF stays while the
// %E8%8A%B1 after it becomes 花, so one bad byte does not stop the rest.
const AddressCase kAddresses[] = {
    {"Japanese", "http://example.com/%E8%8A%B1/%E3%81%AF%E3%81%AA.html?q=%E8%8A%B1#%E8%8A%B1",
     "http://example.com/花/はな.html?q=花#花"},
    {"LowerCaseHex", "http://example.com/%e8%8a%b1", "http://example.com/花"},
    {"FourByteCharacter", "http://example.com/%F0%9F%8C%B8", "http://example.com/🌸"},
    {"EscapedAsciiStays", "http://example.com/a%20b%2Fc%25d%3Fe%23f",
     "http://example.com/a%20b%2Fc%25d%3Fe%23f"},
    {"IdeographicSpaceStays", "http://example.com/a%E3%80%80b", "http://example.com/a%E3%80%80b"},
    {"NoBreakSpaceStays", "http://example.com/a%C2%A0b", "http://example.com/a%C2%A0b"},
    {"C1ControlStays", "http://example.com/a%C2%85b", "http://example.com/a%C2%85b"},
    {"BidiOverrideStays", "http://example.com/a%E2%80%AEgpj.exe",
     "http://example.com/a%E2%80%AEgpj.exe"},
    {"ZeroWidthSpaceStays", "http://example.com/a%E2%80%8Bb", "http://example.com/a%E2%80%8Bb"},
    {"HangulFillerStays", "http://example.com/a%E3%85%A4b", "http://example.com/a%E3%85%A4b"},
    {"InvalidUtf8Stays", "http://example.com/%83%81%E8%8A", "http://example.com/%83%81%E8%8A"},
    {"OverlongStays", "http://example.com/%C0%AF", "http://example.com/%C0%AF"},
    {"BrokenEscapeStays", "http://example.com/%E8%8A%ZZ%", "http://example.com/%E8%8A%ZZ%"},
    {"MixedValidAndInvalid", "http://example.com/%FF%E8%8A%B1", "http://example.com/%FF花"},
};

class ShownAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ShownAddress, DecodesOnlyWhatCannotMislead) {
    EXPECT_EQ(qm::shown_address(GetParam().sent), GetParam().shown);
}

// What the person sees, sent back (picked from the history, or Enter pressed), is the address
// that was shown (escapes' hex digits in either case mean the same).
TEST_P(ShownAddress, IsSentAsTheSameAddress) {
    // The LowerCaseHex row needs a comparison that ignores case: %e8%8a%b1 is shown as 花 and comes
    // back as %E8%8A%B1.
    EXPECT_STRCASEEQ(qm::sent_address(qm::shown_address(GetParam().sent)).c_str(),
                     GetParam().sent.c_str());
}

// These names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ShownAddress, ::testing::ValuesIn(kAddresses),
                         [](const auto& test) { return std::string(test.param.name); });

// Escaping begins after the host, which keeps its own characters; a plain path or a javascript:
// address goes through unchanged.
TEST(sent_address, LeavesHostsPathsAndOtherSchemesToTheirOwnRules) {
    EXPECT_EQ(qm::sent_address("http://例え.jp/花"), "http://例え.jp/%E8%8A%B1");
    EXPECT_EQ(qm::sent_address("http://例え.jp"), "http://例え.jp");
    EXPECT_EQ(qm::sent_address("/tmp/花.html"), "/tmp/花.html");
    EXPECT_EQ(qm::sent_address("javascript:alert('花')"), "javascript:alert('花')");
}

// The port counts after an http or https scheme, in capitals or not; ":9" at the end of a bare
// path is part of a file name.
TEST(has_restricted_port, OnlyTheWebsBadPortsOfWebAddresses) {
    EXPECT_TRUE(qm::has_restricted_port("http://127.0.0.1:9/"));
    EXPECT_TRUE(qm::has_restricted_port("https://example.com:25/x"));
    EXPECT_TRUE(qm::has_restricted_port("HTTP://example.com:10080"));
    EXPECT_FALSE(qm::has_restricted_port("http://127.0.0.1:8080/"));
    EXPECT_FALSE(qm::has_restricted_port("http://127.0.0.1/"));
    EXPECT_FALSE(qm::has_restricted_port("ftp://example.com:21/"));
    EXPECT_FALSE(qm::has_restricted_port("/tmp/a:9"));
    EXPECT_FALSE(qm::has_restricted_port("not an address"));
}

}  // namespace
