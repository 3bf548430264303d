#include "browser/PageProperties.h"

namespace qm {

std::string format_byte_count(std::uint64_t bytes) {
    std::string digits = std::to_string(bytes);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped + " バイト";
}

}  // namespace qm
