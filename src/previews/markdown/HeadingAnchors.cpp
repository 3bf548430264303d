/*
 * Turns heading text into ids that stay distinct within one document. heading_slug reduces the
 * text one character at a time, and next() looks the result up in seen_, which holds both plain
 * slugs and the suffixed ids already given out. The ids depend on call order, so one object takes
 * a document's headings from top to bottom.
 */
#include "previews/markdown/HeadingAnchors.h"

#include "base/GHandles.h"

#include <glib.h>

namespace qm {

std::string heading_slug(std::string_view text) {
    std::string slug;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end) {
        const char* start = at;
        // Validated first, since g_utf8_next_char trusts the lead byte and could step past `end`
        // on a cut sequence.
        const gunichar c = g_utf8_get_char_validated(at, end - at);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            ++at;  // not UTF-8: left out, as a symbol would be
            continue;
        }
        at = g_utf8_next_char(at);
        if (c == ' ' || c == '-') {
            slug += '-';
            continue;
        }
        switch (g_unichar_type(c)) {
        case G_UNICODE_LOWERCASE_LETTER:
        case G_UNICODE_UPPERCASE_LETTER:
        case G_UNICODE_TITLECASE_LETTER:
        case G_UNICODE_MODIFIER_LETTER:
        case G_UNICODE_OTHER_LETTER:
        case G_UNICODE_NON_SPACING_MARK:
        case G_UNICODE_SPACING_MARK:
        case G_UNICODE_ENCLOSING_MARK:
        case G_UNICODE_DECIMAL_NUMBER:
        case G_UNICODE_LETTER_NUMBER:
        case G_UNICODE_OTHER_NUMBER:
        case G_UNICODE_CONNECT_PUNCTUATION: {
            // Lowered as a string: a few letters lower to two characters.
            GCharPtr lowered(g_utf8_strdown(start, at - start));
            slug += lowered.get();
            break;
        }
        default: break;
        }
    }
    return slug;
}

std::string HeadingAnchors::next(std::string_view text) {
    const std::string slug = heading_slug(text);
    auto [entry, added] = seen_.try_emplace(slug, 0);
    if (added) return slug;
    // "a", "a", "a-1" gives "a", "a-1", "a-1-1", as GitHub's do.
    for (;;) {
        // The count stays with the slug, so numbers already tried are not tried again. After "a-1"
        // and "a", another "a" finds "a-1" taken and gets "a-2".
        std::string id = slug + "-" + std::to_string(++entry->second);
        if (seen_.try_emplace(id, 0).second) return id;
    }
}

}  // namespace qm
