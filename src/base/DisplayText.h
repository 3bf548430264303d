#pragma once
// Kept for the browser's navigation source until it includes base/Text.h, the home of
// display_text and the other text rules.

#include "base/Text.h"
