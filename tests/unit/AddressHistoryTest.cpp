#include "browser/AddressHistory.h"

#include <gtest/gtest.h>

TEST(AddressHistory, TenDistinctEntriesIgnoringCase) {
    std::vector<std::string> history;
    for (const char* location : {"a", "b", "A", "ｂ"}) qm::AddToHistory(history, location);
    EXPECT_EQ(history, (std::vector<std::string>{"ｂ", "A", "b"}));
    qm::AddToHistory(history, "Ｂ");  // full-width letters fold too
    EXPECT_EQ(history, (std::vector<std::string>{"Ｂ", "A", "b"}));
    for (int i = 0; i < 20; ++i) qm::AddToHistory(history, std::to_string(i));
    ASSERT_EQ(history.size(), qm::kHistoryLength);
    EXPECT_EQ(history.front(), "19");
    EXPECT_EQ(history.back(), "10");
}

TEST(AddressHistory, HttpTestIsByteForByte) {
    EXPECT_TRUE(qm::BeginsWithHttp("http://x"));
    EXPECT_TRUE(qm::BeginsWithHttp("https://x"));
    EXPECT_FALSE(qm::BeginsWithHttp("HTTP://x"));
    EXPECT_FALSE(qm::BeginsWithHttp("/http"));
    EXPECT_FALSE(qm::BeginsWithHttp("htt"));
}

TEST(AddressHistory, AddressToGoTrimsControlBytesOnly) {
    EXPECT_EQ(qm::AddressToGo("\x01\x1F a \x7F"), "a \x7F");
    EXPECT_EQ(qm::AddressToGo("\xE3\x80\x80"), "\xE3\x80\x80");
    EXPECT_EQ(qm::AddressToGo(" \t\r\n"), "about:blank");
}
