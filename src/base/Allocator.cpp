/*
 * Turns off glibc's fast bins by setting their size limit to zero.
 */
#include "base/Allocator.h"

#include <malloc.h>

namespace qm {

void return_small_frees_at_once() { mallopt(M_MXFAST, 0); }

}  // namespace qm
