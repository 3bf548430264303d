#pragma once
// How an error that escaped a handler is reported: quietly in the status bar for the quiet kinds,
// in the error box for every other.

#include <exception>
#include <string>

namespace qm {

inline constexpr const char* kInternalErrorPrefix = "ｱﾌﾟﾘｹｰｼｮﾝ内部で何らかのｴﾗｰが発生しました．";

struct ErrorReport {
    bool quiet = false;
    std::string text;  // the status text when quiet, else the error box's text
};

// Classifies an error and builds the text that reports it. Besides our own quiet kinds,
// std::invalid_argument counts as a conversion error, std::bad_cast as an invalid cast and
// std::out_of_range as a list index error. A refusal by the system is told as it stands, with
// no word of an internal error.
ErrorReport describe_error(std::exception_ptr error);

// The error box's text: a "." is appended unless the message is empty or its last character is
// a single-byte character with a code of 46 (".") or less.
std::string with_closing_period(const std::string& message);

}  // namespace qm
