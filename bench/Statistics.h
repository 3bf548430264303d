#pragma once
// What the benchmarks make of their repeated runs.

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace qmbench {

// The middle value, or the mean of the two middle ones for an even count; NaN (printed as
// such) for no values.
inline double median(std::vector<double> values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace qmbench
