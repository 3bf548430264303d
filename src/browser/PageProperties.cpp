/*
 * Writes a byte count as Japanese text with grouped thousands.
 */
#include "browser/PageProperties.h"

#include "base/Text.h"

namespace qm {

std::string format_byte_count(std::uint64_t bytes) { return group_thousands(bytes) + " バイト"; }

}  // namespace qm
