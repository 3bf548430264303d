#pragma once
// The engine's load errors sorted into the failures the program words itself.

#include "previews/FailedLoadPage.h"

#include <glib.h>

#include <optional>

namespace qm {

// Which failure `error` stands for. The ends of loads that are no failure to show (stopped,
// replaced by another load, handed to a download) give nullopt.
std::optional<LoadFailure> load_failure_kind(const GError* error);

}  // namespace qm
