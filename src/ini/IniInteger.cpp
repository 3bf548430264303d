/*
 * Turns a settings value into a 32-bit integer in one pass: spaces, sign, then a prefix that
 * chooses hex or decimal digits. `out` is assigned only just before a successful return, so a
 * caller's default survives a refusal.
 */
#include "ini/IniFile.h"

#include <cstdint>

namespace qm {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool parse_ini_integer(std::string_view text, int& out) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    std::string_view rest = text.substr(i);
    std::size_t prefix = 0;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        prefix = 1;
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        prefix = 2;
    }

    if (prefix > 0) {
        std::string_view digits = rest.substr(prefix);
        if (digits.empty()) return false;
        std::uint64_t value = 0;
        for (char c : digits) {
            int d = hex_digit(c);
            if (d < 0) return false;
            value = value * 16 + static_cast<std::uint64_t>(d);
            // Checking after each digit keeps the 64-bit value from overflowing, however long the
            // text.
            if (value > 0xFFFFFFFFu) return false;
        }
        auto pattern = static_cast<std::uint32_t>(value);
        // Negation works on the pattern: "-$1" becomes FFFFFFFF, which is -1, the same as
        // "$FFFFFFFF".
        if (negative) pattern = 0u - pattern;
        out = static_cast<std::int32_t>(pattern);
        return true;
    }

    if (rest.empty()) return false;
    std::int64_t value = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // The bound is one above INT32_MAX so that "-2147483648" gets through; the range check
        // below refuses it without the minus.
        if (value > 2147483648LL) return false;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace qm
