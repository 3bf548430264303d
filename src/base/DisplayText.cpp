/*
 * Returns valid UTF-8 unchanged; otherwise copies GLib's repaired text into a string and frees
 * GLib's buffer.
 */
#include "base/DisplayText.h"

#include <glib.h>

namespace qm {

std::string display_text(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

}  // namespace qm
