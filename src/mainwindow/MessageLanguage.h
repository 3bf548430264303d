#pragma once
// The program speaks Japanese, and so should the toolkit's own dialogs (file chooser, print,
// page setup) whatever the system's locale. Only the language of messages is changed: numbers,
// dates, sorting and the character set stay the user's, except that a plain "C" character set
// becomes UTF-8 so that Japanese can be shown at all.

#include <string>

namespace qm {

// The GNU gettext language list with Japanese first: "ja", or "ja:" before the user's list.
std::string language_list_with_japanese(const std::string& current);

// Whether gettext reads no translation in a category set to `locale` ("C", "POSIX"), whatever
// the language list says.
bool locale_ignores_language_list(const std::string& locale);

// Sets the locale from the environment as GTK would, then asks for Japanese messages. Call
// before the toolkit starts, with GTK's own setlocale turned off.
void use_japanese_messages();

}  // namespace qm
