/*
 * Fixes how addresses are remembered and tidied: a history kept newest first in a vector the
 * caller owns, and the text rules for an http prefix, leading control bytes and a leading tilde.
 */
#include "browser/address/AddressHistory.h"

#include <gtest/gtest.h>

TEST(AddressHistory, TenDistinctEntriesIgnoringCase) {
    std::vector<std::string> history;
    // A repeat that differs just in case replaces the older entry and goes to the front: "A"
    // drives out "a", while full-width "ｂ" and plain "b" stay two entries.
    for (const char* location : {"a", "b", "A", "ｂ"}) qm::add_to_history(history, location);
    EXPECT_EQ(history, (std::vector<std::string>{"ｂ", "A", "b"}));
    qm::add_to_history(history, "Ｂ");  // full-width letters fold too
    EXPECT_EQ(history, (std::vector<std::string>{"Ｂ", "A", "b"}));
    for (int i = 0; i < 20; ++i) qm::add_to_history(history, std::to_string(i));
    // Twenty more entries push out the earlier ones and leave 19 down to 10, so the length is ten.
    ASSERT_EQ(history.size(), qm::kHistoryLength);
    EXPECT_EQ(history.front(), "19");
    EXPECT_EQ(history.back(), "10");
}

TEST(AddressHistory, HttpTestIsByteForByte) {
    EXPECT_TRUE(qm::begins_with_http("http://x"));
    EXPECT_TRUE(qm::begins_with_http("https://x"));
    EXPECT_FALSE(qm::begins_with_http("HTTP://x"));
    EXPECT_FALSE(qm::begins_with_http("/http"));
    EXPECT_FALSE(qm::begins_with_http("htt"));
}

TEST(AddressHistory, AddressToGoTrimsControlBytesOnly) {
    // The DEL at the end is not trimmed, so the space before it stays too.
    EXPECT_EQ(qm::address_to_go("\x01\x1F a \x7F"), "a \x7F");
    EXPECT_EQ(qm::address_to_go("\xE3\x80\x80"), "\xE3\x80\x80");
    EXPECT_EQ(qm::address_to_go(" \t\r\n"), "about:blank");
}

TEST(with_home_folder, OnlyATildeAloneOrBeforeASlashIsTheHomeFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"~", "/home/u"},       {"~/", "/home/u/"}, {"~/doc/a.html", "/home/u/doc/a.html"},
        {"~user/a", "~user/a"}, {"a/~/b", "a/~/b"}, {"http://host/~/x", "http://host/~/x"},
        {"/tmp/~", "/tmp/~"},
    };
    for (auto [typed, expected] : cases)
        EXPECT_EQ(qm::with_home_folder(typed, "/home/u"), expected) << typed;
    // The join must not double the slash: "~/a" gives "/a", not "//a".
    EXPECT_EQ(qm::with_home_folder("~/a", "/"), "/a") << "home at the root";
}
